#include "ui/task_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <thread>

namespace bw {

void RunOnWorker(const std::function<void()>& work) {
  QEventLoop loop;
  std::thread worker([&] {
    work();
    // Queued: the loop quits from inside exec(), even when the work ends before exec() starts.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
}

void WaitProcessingEvents(double seconds) {
  QElapsedTimer clock;  // monotonic: a change of the time of day does not shorten the wait
  clock.start();
  const qint64 total = static_cast<qint64>(seconds * 1000.0);
  while (clock.elapsed() < total) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const qint64 left = total - clock.elapsed();
    if (left > 0) QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 10)));
  }
  QCoreApplication::processEvents();
}

}  // namespace bw
