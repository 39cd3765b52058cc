// The progress pane's files, bytes, rate and time left, against a clock the test moves by hand.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <thread>

#include "platform/progress_meter.h"
#include "text/lang_text.h"
#include "ui/frm_progress.h"
#include "ui/qt_progress_sink.h"
#include "ui/ui_test_registry.h"

namespace {

using bw::ProgressMeter;

// Starts at a value-initialised time point; the pane reads it only through the clock set with
// SetClock.
struct FakeClock {
  ProgressMeter::TimePoint now{};
  // Fractional seconds are converted to steady_clock ticks, so 0.5 moves the clock by half a
  // second.
  void Advance(double seconds) {
    now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
  }
};

}  // namespace

class ProgressPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void showsFilesBytesRateAndTimeLeft_data();
  void showsFilesBytesRateAndTimeLeft();
  void aNewStageCountsAgainUntilItTellsItsTotals();
  void percentFollowsBytesThenTheBar();
  void sinkDeliversTotalsAndTheLatestDone();
  void durationsReadAsACountdown();
};

// Each row: totals, then one report of what is done after `seconds`.
void ProgressPaneTest::showsFilesBytesRateAndTimeLeft_data() {
  // Columns hold the totals, the elapsed time and what is done, then the three texts expected from
  // the pane.
  QTest::addColumn<qint64>("files");
  QTest::addColumn<qint64>("bytes");
  QTest::addColumn<double>("seconds");
  QTest::addColumn<qint64>("files_done");
  QTest::addColumn<qint64>("bytes_done");
  QTest::addColumn<QString>("count");
  QTest::addColumn<QString>("byte_text");
  QTest::addColumn<QString>("rate");
  // No time yet: no rate and no time left, however much is done.
  QTest::newRow("at once") << qint64(10) << qint64(2000000) << 0.0 << qint64(2) << qint64(400000)
                           << "2 of 10 files"
                           << "400 KB of 2 MB"
                           << "";
  // Under a second says nothing yet.
  QTest::newRow("too soon") << qint64(10) << qint64(2000000) << 0.5 << qint64(2) << qint64(400000)
                            << "2 of 10 files"
                            << "400 KB of 2 MB"
                            << "";
  // Half done in two seconds: two more to go.
  QTest::newRow("half") << qint64(10) << qint64(2000000) << 2.0 << qint64(5) << qint64(1000000)
                        << "5 of 10 files"
                        << "1 MB of 2 MB"
                        << "500 KB/s, 2 s left";
  // 1 GB in 10 s is 100 MB/s; the 8 GB left at that rate take 80 s, shown as 1:20.
  QTest::newRow("long") << qint64(3) << qint64(9000000000) << 10.0 << qint64(1)
                        << qint64(1000000000) << "1 of 3 files"
                        << "1 GB of 9 GB"
                        << "100 MB/s, 1:20 left";
  // Deletions only: no bytes to show, time left by files.
  QTest::newRow("no bytes") << qint64(4) << qint64(0) << 3.0 << qint64(1) << qint64(0)
                            << "1 of 4 files"
                            << ""
                            << "9 s left";
  // With nothing done there is no rate to tell, even after three seconds.
  QTest::newRow("nothing done") << qint64(4) << qint64(100) << 3.0 << qint64(0) << qint64(0)
                                << "0 of 4 files"
                                << "0 Bytes of 100 Bytes"
                                << "";
}

void ProgressPaneTest::showsFilesBytesRateAndTimeLeft() {
  QFETCH(qint64, files);
  QFETCH(qint64, bytes);
  QFETCH(double, seconds);
  QFETCH(qint64, files_done);
  QFETCH(qint64, bytes_done);
  QFETCH(QString, count);
  QFETCH(QString, byte_text);
  QFETCH(QString, rate);
  FakeClock clock;
  bw::Frm_Progress pane;
  // The lambda reads clock by reference, so each later Advance is seen by the pane.
  pane.SetClock([&] { return clock.now; });
  pane.AddTask("copying");
  // Totals arrive at time zero, and the rate and time left are measured from then.
  pane.SetTotals(files, bytes);
  clock.Advance(seconds);
  pane.SetDone(files_done, bytes_done);
  QCOMPARE(pane.CountText(), count);
  QCOMPARE(pane.BytesText(), byte_text);
  QCOMPARE(pane.RateText(), rate);
}

void ProgressPaneTest::aNewStageCountsAgainUntilItTellsItsTotals() {
  FakeClock clock;
  bw::Frm_Progress pane;
  pane.SetClock([&] { return clock.now; });
  pane.AddTask("reading");
  pane.SetTotals(2, 20);
  clock.Advance(5);
  pane.SetDone(1, 10);
  QVERIFY(!pane.RateText().isEmpty());
  // A new task drops the old totals: the count shows only the files seen so far, and the byte and
  // rate texts are empty.
  pane.AddTask("duplicates");
  pane.setFile("/x/a");
  QCOMPARE(pane.CountText(), QString("1"));
  QCOMPARE(pane.BytesText(), QString());
  QCOMPARE(pane.RateText(), QString());
  // The rate of the new totals is measured from when they came, not from the stage before.
  pane.SetTotals(4, 400);
  // Half a second since the new totals is under a second, so no rate appears, even though the
  // earlier stage ran for five.
  clock.Advance(0.5);
  pane.SetDone(2, 200);
  QCOMPARE(pane.RateText(), QString());
  // The count text is TXT_PROGRESS_FILES with %DONE% and %TOTAL% replaced by 2 and 4.
  QCOMPARE(pane.CountText(),
           QString::fromStdString(bw::ReplacePlaceholder(
               bw::ReplacePlaceholder(bw::LangText("TXT_PROGRESS_FILES"), "%DONE%", "2"), "%TOTAL%",
               "4")));
}

void ProgressPaneTest::percentFollowsBytesThenTheBar() {
  bw::Frm_Progress pane;
  QSignalSpy spy(&pane, &bw::Frm_Progress::percentChanged);
  pane.AddTask("one");
  // Without byte totals the percent comes from the bar: 2 of 8 is 25.
  pane.setMax(8);
  pane.setValue(2);
  QCOMPARE(pane.Percent(), 25);
  // Bytes tell more than files when a few large files make up the work.
  pane.SetTotals(4, 1000);
  pane.SetDone(3, 100);
  QCOMPARE(pane.Percent(), 10);
  pane.SetDone(4, 1000);
  QCOMPARE(pane.Percent(), 100);
  // The last percentChanged signal carries 100.
  QVERIFY(!spy.isEmpty());
  QCOMPARE(spy.last().at(0).toInt(), 100);
}

void ProgressPaneTest::sinkDeliversTotalsAndTheLatestDone() {
  bw::QtProgressSink sink;
  std::vector<std::pair<qint64, qint64>> totals;
  std::vector<std::pair<qint64, qint64>> done;
  connect(&sink, &bw::QtProgressSink::totalsSet,
          [&](qint64 files, qint64 bytes) { totals.emplace_back(files, bytes); });
  connect(&sink, &bw::QtProgressSink::doneSet,
          [&](qint64 files, qint64 bytes) { done.emplace_back(files, bytes); });
  // The reports come from another thread, so they reach the connected lambdas only when
  // processEvents runs after the join.
  std::thread worker([&] {
    sink.SetTotals(3000, 3000 * 7);
    for (int i = 1; i <= 3000; ++i) sink.SetDone(i, i * 7);
  });
  worker.join();
  QCoreApplication::processEvents();
  // Totals are delivered exactly once, with 21000 being 3000 times 7.
  QCOMPARE(totals.size(), size_t(1));
  QCOMPARE(totals[0], (std::pair<qint64, qint64>(3000, 21000)));
  QVERIFY(!done.empty());
  // Fewer than 3000 deliveries show that reports are merged, yet the last one, (3000, 21000),
  // still arrives.
  QVERIFY(done.size() < 3000);
  QCOMPARE(done.back(), (std::pair<qint64, qint64>(3000, 21000)));
}

void ProgressPaneTest::durationsReadAsACountdown() {
  // Under a minute reads as seconds, up to an hour as m:ss, and beyond that as h:mm:ss; 3723 s is
  // 1 hour, 2 minutes and 3 seconds.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 s"}, {59, "59 s"}, {60, "1:00"}, {125, "2:05"}, {3600, "1:00:00"}, {3723, "1:02:03"},
  };
  for (const auto& [seconds, text] : cases) QCOMPARE(bw::DurationText(seconds), std::string(text));
}

BW_UI_TEST(ProgressPaneTest);

#include "progress_pane_test.moc"
