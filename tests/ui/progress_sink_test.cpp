// The queued progress sink: what a worker reports while the window thread is busy crosses as a
// few signals per stage, and the pane ends up showing what it would have shown had every report
// crossed on its own.
#include <QCoreApplication>
#include <QProgressBar>
#include <QStringList>
#include <QTest>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "text/lang_text.h"
#include "ui/frm_progress.h"
#include "ui/qt_progress_sink.h"
#include "ui/ui_test_registry.h"

namespace {

// One signal as the window thread received it.
struct Signal {
  enum Kind { Task, Files, Max, Value, FullView, Totals, Done };
  Kind kind;
  qint64 first = 0;
  qint64 second = 0;
  QString text;
};
constexpr int kKinds = 7;

void Record(bw::QtProgressSink& sink, std::vector<Signal>& log) {
  using S = bw::QtProgressSink;
  QObject::connect(&sink, &S::taskAdded, [&log](const QString& text) {
    log.push_back({Signal::Task, 0, 0, text});
  });
  QObject::connect(&sink, &S::filesReported, [&log](qint64 count, const QString& last) {
    log.push_back({Signal::Files, count, 0, last});
  });
  QObject::connect(&sink, &S::maxSet, [&log](qint64 max) {
    log.push_back({Signal::Max, max, 0, {}});
  });
  QObject::connect(&sink, &S::valueSet, [&log](qint64 value) {
    log.push_back({Signal::Value, value, 0, {}});
  });
  QObject::connect(&sink, &S::fullViewAsked, [&log] {
    log.push_back({Signal::FullView, 0, 0, {}});
  });
  QObject::connect(&sink, &S::totalsSet, [&log](qint64 files, qint64 bytes) {
    log.push_back({Signal::Totals, files, bytes, {}});
  });
  QObject::connect(&sink, &S::doneSet, [&log](qint64 files, qint64 bytes) {
    log.push_back({Signal::Done, files, bytes, {}});
  });
}

// The executor's actions as the test makes them up: every third one a deletion, the others
// copies of `i` bytes.
bool IsCopy(int i) {
  return i % 3 != 0;
}
int64_t CopyBytesUpTo(int actions) {
  int64_t bytes = 0;
  for (int i = 1; i <= actions; ++i) bytes += IsCopy(i) ? i : 0;
  return bytes;
}
std::string ActionPath(const std::string& folder, int i) {
  return folder + "/f" + std::to_string(i);
}
std::string ActionText(const std::string& folder, int i) {
  return bw::ReplacePlaceholder(bw::LangText(IsCopy(i) ? "TXT_COPYFILES" : "TXT_DELETFILES"),
                                "%FILENAME%", ActionPath(folder, i));
}

// The calls SyncExecutor makes for a plan of `actions` actions run one after the other: the bar's
// maximum and the totals up front, then per action its line, the bar and what is done.
void ReportLikeTheExecutor(bw::ProgressSink& sink, int actions, const std::string& folder) {
  sink.SetMax(actions);
  sink.SetValue(0);
  sink.SetTotals(actions, CopyBytesUpTo(actions));
  int64_t bytes_done = 0;
  for (int i = 1; i <= actions; ++i) {
    sink.SetAction(IsCopy(i) ? "TXT_COPYFILES" : "TXT_DELETFILES", ActionPath(folder, i));
    sink.SetValue(i);
    if (IsCopy(i)) bytes_done += i;
    sink.SetDone(i, bytes_done);
  }
}

// The pane wired to the sink as the contents window wires it.
void Connect(bw::QtProgressSink& sink, bw::Frm_Progress& pane) {
  using S = bw::QtProgressSink;
  using P = bw::Frm_Progress;
  QObject::connect(&sink, &S::taskAdded, &pane, &P::AddTask);
  QObject::connect(&sink, &S::filesReported, &pane, &P::AddFiles);
  QObject::connect(&sink, &S::maxSet, &pane, &P::setMax);
  QObject::connect(&sink, &S::valueSet, &pane, &P::setValue);
  QObject::connect(&sink, &S::fullViewAsked, &pane, &P::FullView);
  QObject::connect(&sink, &S::totalsSet, &pane, &P::SetTotals);
  QObject::connect(&sink, &S::doneSet, &pane, &P::SetDone);
}

// Hands each report to `to` and lets it cross to the window thread before the next is made: the
// pane as it was before any merging.
class OneByOne : public bw::ProgressSink {
 public:
  explicit OneByOne(bw::ProgressSink& to) : to_(to) {}
  void AddTask(const std::string& key) override {
    to_.AddTask(key);
    Cross();
  }
  void SetAction(const std::string& key, const std::string& path) override {
    to_.SetAction(key, path);
    Cross();
  }
  void SetFile(const std::string& path) override {
    to_.SetFile(path);
    Cross();
  }
  void SetMax(int64_t max) override {
    to_.SetMax(max);
    Cross();
  }
  void SetValue(int64_t value) override {
    to_.SetValue(value);
    Cross();
  }
  void SetTotals(int64_t files, int64_t bytes) override {
    to_.SetTotals(files, bytes);
    Cross();
  }
  void SetDone(int64_t files, int64_t bytes) override {
    to_.SetDone(files, bytes);
    Cross();
  }

 private:
  static void Cross() { QCoreApplication::processEvents(); }
  bw::ProgressSink& to_;
};

// Everything the pane shows.
QStringList PaneState(const bw::Frm_Progress& pane) {
  const auto* bar = pane.findChild<QProgressBar*>("orvProgressbar1");
  return {pane.TaskText(),
          pane.FileText(),
          QString::number(pane.FileCount()),
          pane.CountText(),
          pane.BytesText(),
          QString::number(pane.Percent()),
          QString::number(bar->value()),
          QString::number(bar->maximum()),
          bar->isHidden() ? "bar hidden" : "bar shown"};
}

// Runs of reports: the real patterns, and short ones whose merged reports would leave the pane
// wrong if the kinds crossed in the order they first came rather than in the order of their
// latest reports.
struct PaneCase {
  const char* name;
  std::function<void(bw::ProgressSink&)> run;
};
const std::vector<PaneCase>& PaneCases() {
  static const std::vector<PaneCase> cases = {
      {"synchronisation",
       [](bw::ProgressSink& s) {
         s.AddTask("TXT_SYNC_COLLECTION");
         s.AddTask("TXT_SYNC_COLL2");
         ReportLikeTheExecutor(s, 40, "/t");
       }},
      {"check: walk, then reading",
       [](bw::ProgressSink& s) {
         s.AddTask("TXT_FILE_SEARCHING");
         for (int i = 1; i <= 30; ++i) {
           s.SetFile("/w/d" + std::to_string(i));
           s.SetValue(i * 10);
         }
         s.AddTask("TXT_FILE_PROSESSING");
         s.SetMax(300);
         s.SetValue(0);
         s.SetTotals(300, 3000);
         for (int i = 1; i <= 300; i += 7) {
           s.SetValue(i);
           s.SetDone(i, i * 10);
         }
       }},
      {"a value before the maximum",
       [](bw::ProgressSink& s) {
         s.AddTask("TXT_SYNC_COLL2");
         s.SetValue(5);
         s.SetMax(10);
         s.SetValue(7);
       }},
      {"totals again after done",
       [](bw::ProgressSink& s) {
         s.AddTask("TXT_SYNC_COLL2");
         s.SetTotals(4, 400);
         s.SetDone(2, 200);
         s.SetTotals(8, 800);
       }},
      {"an empty path keeps the last file",
       [](bw::ProgressSink& s) {
         s.AddTask("TXT_FILE_SEARCHING");
         s.SetFile("/w/a");
         s.SetFile("");
         s.SetValue(2);
       }},
  };
  return cases;
}

}  // namespace

class ProgressSinkTest : public QObject {
  Q_OBJECT

 private slots:
  void aSynchronisationCrossesAsAFewSignalsPerStage_data();
  void aSynchronisationCrossesAsAFewSignalsPerStage();
  void thePaneEndsAsIfEveryReportHadCrossedAlone_data();
  void thePaneEndsAsIfEveryReportHadCrossedAlone();
};

void ProgressSinkTest::aSynchronisationCrossesAsAFewSignalsPerStage_data() {
  QTest::addColumn<int>("actions");
  QTest::newRow("one action") << 1;
  QTest::newRow("ten thousand actions") << 10000;
}

// Two synchronisations reported through one sink, every report made before the window thread
// looks at its events: the second one's reports come after the same kinds of the first and must
// not fold into them.
void ProgressSinkTest::aSynchronisationCrossesAsAFewSignalsPerStage() {
  QFETCH(int, actions);
  struct Stage {
    const char* key;
    int actions;
    std::string folder;
  };
  const std::vector<Stage> stages = {
      {"TXT_SYNC_COLLECTION", 0, ""},
      {"TXT_SYNC_COLL2", actions, "/first"},
      {"TXT_SYNC_COLLECTION", 0, ""},
      {"TXT_SYNC_COLL2", 3, "/second"},
  };
  bw::QtProgressSink sink;
  std::vector<Signal> log;
  Record(sink, log);
  std::thread worker([&] {
    for (const Stage& stage : stages) {
      sink.AddTask(stage.key);
      if (stage.actions > 0) ReportLikeTheExecutor(sink, stage.actions, stage.folder);
    }
  });
  worker.join();
  QVERIFY(log.empty());  // nothing crosses before the window thread takes its events
  QCoreApplication::processEvents();

  // At most one signal of each kind per stage, however many actions there were.
  QVERIFY2(log.size() <= stages.size() * kKinds, qPrintable(QString::number(log.size())));
  QVERIFY(!log.empty());
  QCOMPARE(log.front().kind, Signal::Task);

  // The stages in order, each followed by what was reported after it.
  std::vector<std::vector<Signal>> seen;
  QStringList tasks;
  for (const Signal& signal : log) {
    if (signal.kind == Signal::Task) {
      tasks << signal.text;
      seen.emplace_back();
    } else {
      seen.back().push_back(signal);
    }
  }
  QStringList expected_tasks;
  for (const Stage& stage : stages) {
    expected_tasks << QString::fromStdString(bw::LangText(stage.key));
  }
  QCOMPARE(tasks, expected_tasks);

  size_t full_view_stage = 0;
  int full_views = 0;
  for (size_t s = 0; s < stages.size(); ++s) {
    const Stage& stage = stages[s];
    const std::vector<Signal>& after = seen[s];
    if (stage.actions == 0) {
      QCOMPARE(after.size(), size_t(0));
      continue;
    }
    int count[kKinds] = {};
    qint64 files = 0;
    QString last_text;
    const Signal* last[kKinds] = {};
    int position[kKinds] = {};
    for (size_t i = 0; i < after.size(); ++i) {
      const Signal& signal = after[i];
      ++count[signal.kind];
      last[signal.kind] = &signal;
      position[signal.kind] = static_cast<int>(i);
      if (signal.kind == Signal::Files) {
        files += signal.first;
        if (!signal.text.isEmpty()) last_text = signal.text;
      }
    }
    for (int kind = 0; kind < kKinds; ++kind) QVERIFY(count[kind] <= 1);
    const int64_t bytes = CopyBytesUpTo(stage.actions);
    QCOMPARE(files, qint64(stage.actions));
    QCOMPARE(last_text, QString::fromStdString(ActionText(stage.folder, stage.actions)));
    QVERIFY(last[Signal::Max] && last[Signal::Value] && last[Signal::Totals] && last[Signal::Done]);
    QCOMPARE(last[Signal::Max]->first, qint64(stage.actions));
    QCOMPARE(last[Signal::Value]->first, qint64(stage.actions));
    QCOMPARE(last[Signal::Totals]->first, qint64(stage.actions));
    QCOMPARE(last[Signal::Totals]->second, qint64(bytes));
    QCOMPARE(last[Signal::Done]->first, qint64(stage.actions));
    QCOMPARE(last[Signal::Done]->second, qint64(bytes));
    // The pane clamps a value to the maximum it has and starts what is done again at new totals.
    QVERIFY(position[Signal::Value] > position[Signal::Max]);
    QVERIFY(position[Signal::Done] > position[Signal::Totals]);
    if (count[Signal::FullView] > 0) {
      QVERIFY(position[Signal::FullView] < position[Signal::Max]);
      full_views += count[Signal::FullView];
      full_view_stage = s;
    }
  }
  // The bar is shown once, at the first maximum.
  QCOMPARE(full_views, 1);
  QCOMPARE(full_view_stage, size_t(1));
}

void ProgressSinkTest::thePaneEndsAsIfEveryReportHadCrossedAlone_data() {
  QTest::addColumn<int>("index");
  for (size_t i = 0; i < PaneCases().size(); ++i) {
    QTest::newRow(PaneCases()[i].name) << static_cast<int>(i);
  }
}

void ProgressSinkTest::thePaneEndsAsIfEveryReportHadCrossedAlone() {
  QFETCH(int, index);
  const PaneCase& c = PaneCases()[static_cast<size_t>(index)];
  const auto fixed = [] { return bw::ProgressMeter::TimePoint{}; };
  bw::Frm_Progress alone_pane;
  alone_pane.SetClock(fixed);
  {
    bw::QtProgressSink sink;
    Connect(sink, alone_pane);
    OneByOne crossing(sink);
    c.run(crossing);
  }
  // Every report made on a worker before the window thread takes any.
  bw::Frm_Progress merged_pane;
  merged_pane.SetClock(fixed);
  {
    bw::QtProgressSink sink;
    Connect(sink, merged_pane);
    std::thread worker([&] { c.run(sink); });
    worker.join();
    QCoreApplication::processEvents();
  }
  QCOMPARE(PaneState(merged_pane), PaneState(alone_pane));
}

BW_UI_TEST(ProgressSinkTest);

#include "progress_sink_test.moc"
