/*
 * Both kinds of message go through ShowBox, which runs a nested event loop and returns only once
 * the box is closed.
 */
#include "desktop/qt_message_boxes.h"

#include <QMessageBox>

#include "app/error_report.h"

namespace powapon {
namespace {

void ShowBox(QMessageBox::Icon icon, const std::string& text) {
  QString shown = QString::fromStdString(text);
  // Each CR becomes a line break of its own, so a CR LF pair would give two.
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(icon, QString::fromUtf8(kApplicationTitle), shown, QMessageBox::Ok);
  // Keeps Qt from reading a message that contains something like "<b>" as rich text.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
}

}  // namespace

void QtMessageBoxes::ShowMessage(const std::string& text) { ShowBox(QMessageBox::NoIcon, text); }

void QtMessageBoxes::ShowErrorReport(const std::string& message) {
  ShowBox(QMessageBox::Critical, ErrorReportText(message));
}

}  // namespace powapon
