/*
 * Queues each call as an event for context_, so Post returns before the call runs, even on the
 * same thread.
 */
#include "desktop/qt_call_queue.h"

#include <QMetaObject>
#include <utility>

namespace powapon {

void QtCallQueue::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(&context_, std::move(call), Qt::QueuedConnection);
}

}  // namespace powapon
