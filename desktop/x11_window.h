#pragma once

class QString;
class QWidget;

namespace powapon {

// Writes the window's X11 properties that Qt writes otherwise: the Motif hints allow the window
// manager to minimise the window, though the frame shows no minimise button, and the icon name
// that taskbars show is the given one rather than the caption. Call once Qt has made the native
// window and before it is mapped; on other platforms it does nothing.
void FinishX11Window(const QWidget& window, const QString& iconName);

}  // namespace powapon
