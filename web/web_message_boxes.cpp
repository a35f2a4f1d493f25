/*
 * Both kinds of message go through Show, which picks between a box that suspends the caller and
 * one that returns at once.
 */
#include "web/web_message_boxes.h"

#include <emscripten.h>

#include "app/error_report.h"

namespace powapon {
namespace {

// The page's box; the promise settles when the user has closed it.
EM_ASYNC_JS(void, WaitForBox, (const char* text, int stopIcon), {
  await Module.page.showBox(UTF8ToString(text), stopIcon !== 0);
});

EM_JS(void, ShowBoxWithoutWaiting, (const char* text, int stopIcon), {
  Module.page.showBox(UTF8ToString(text), stopIcon !== 0);
});

}  // namespace

void WebMessageBoxes::ShowMessage(const std::string& text) { Show(text, false); }

void WebMessageBoxes::ShowErrorReport(const std::string& message) { Show(ErrorReportText(message), true); }

void WebMessageBoxes::Show(const std::string& text, bool stopIcon) {
  if (waiting_) {
    ShowBoxWithoutWaiting(text.c_str(), stopIcon);
    return;
  }
  // Stays set while the handler is suspended, so a Show from a timer's tick takes the branch above
  // and leaves the flag alone.
  waiting_ = true;
  WaitForBox(text.c_str(), stopIcon);
  waiting_ = false;
}

}  // namespace powapon
