/*
 * Reads the window's Motif hints from the X server, replaces them with changed ones, then writes
 * the icon name under two properties. It shares Qt's own connection, so the read comes after
 * whatever Qt has already sent. Atom lookups and the read wait for replies; the writes are only
 * queued.
 */
#include "desktop/x11_window.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#include "desktop/motif_hints.h"

namespace powapon {
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
  // A failed request gives no reply and so XCB_ATOM_NONE; a name the server lacks is created,
  // since only-if-exists is 0.
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The hints Qt wrote, or the empty hints (every action allowed) when it wrote none.
MotifHints ReadMotifHints(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t atom) {
  MotifHints hints;
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, atom, atom, 0, 5), nullptr);
  // Five 32-bit items make 20 bytes; a missing, shorter or differently typed property fails the
  // test and leaves the hints empty.
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == int(sizeof hints))
    std::memcpy(&hints, xcb_get_property_value(reply), sizeof hints);
  std::free(reply);
  return hints;
}

}  // namespace

void FinishX11Window(const QWidget& window, const QString& iconName) {
  // The offscreen platform answers for X11 too, without a connection.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return;
  const auto id = xcb_window_t(window.winId());

  const xcb_atom_t motif = Atom(connection, "_MOTIF_WM_HINTS");
  const MotifHints hints = WithMinimiseFunction(ReadMotifHints(connection, id, motif));
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, &hints);

  // Both in UTF-8, as Qt writes _NET_WM_NAME.
  const QByteArray name = iconName.toUtf8();
  const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
  for (const xcb_atom_t property : {xcb_atom_t(XCB_ATOM_WM_ICON_NAME), Atom(connection, "_NET_WM_ICON_NAME")})
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, property, utf8, 8, std::uint32_t(name.size()),
                        name.constData());
  // Sends the queued writes now, so they do not linger in the client's buffer.
  xcb_flush(connection);
}

}  // namespace powapon
