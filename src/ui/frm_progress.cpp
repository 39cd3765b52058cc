/*
 * Shows the progress of a long run as a pane: the task, the last file, an optional bar, a count
 * line and a line for bytes, rate and time left. Each stage starts with AddTask, reports files
 * through setFile or AddFiles, and switches to done-of-total counting once SetTotals gives the
 * meter its totals. The bar stays hidden until FullView; setMax and setValue feed it 64-bit values
 * scaled to fit an int. percentChanged is emitted only when the computed percentage changes, and
 * the Stop button only emits cancelRequested.
 */
#include "ui/frm_progress.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <climits>

#include "project/size_text.h"
#include "text/lang_text.h"

namespace bw {

namespace {

QString Text(const char* key) {
  return QString::fromStdString(LangText(key));
}

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

Frm_Progress::Frm_Progress(QWidget* parent) : QWidget(parent) {
  setObjectName("Frm_Progress");
  setWindowTitle(QString::fromStdString(ReplaceAppName(LangText("TXT_PROGRESS"))));
  resize(325, 200);

  frame_ = new OrvFrame(this);
  frame_->setObjectName("orvFrame1");
  frame_->SetCaption(QString());
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(5, 0, 5, 0);
  outer->addWidget(frame_);

  auto* inner = new QVBoxLayout(frame_);
  inner->setContentsMargins(frame_->ClientLeft(), frame_->ClientTop(), 10, 10);
  inner->setSpacing(2);
  inner->addWidget(BoldLabel(Text("TXT_TASK"), frame_));
  task_ = new QLabel(Text("TXT_INITIALISE"), frame_);
  task_->setObjectName("taskText");
  inner->addWidget(task_);
  inner->addWidget(BoldLabel(Text("TXT_SEARCHING"), frame_));
  file_ = new QLabel(Text("TXT_INITIALISE"), frame_);
  file_->setObjectName("fileText");
  // A long path must not widen the pane; it is cut on the left instead.
  file_->setMinimumWidth(1);
  file_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  inner->addWidget(file_);
  total_label_ = BoldLabel(Text("TXT_CURRENTWAY"), frame_);
  inner->addWidget(total_label_);
  bar_ = new QProgressBar(frame_);
  bar_->setObjectName("orvProgressbar1");
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setMaximumHeight(14);
  inner->addWidget(bar_);
  auto* count_row = new QHBoxLayout;
  count_row->addStretch();
  count_label_ = BoldLabel(Text("TXT_FILESLOCATED"), frame_);
  count_row->addWidget(count_label_);
  count_ = new QLabel("0", frame_);
  count_->setObjectName("fileCount");
  count_row->addWidget(count_);
  inner->addLayout(count_row);
  // Bytes on the left, rate and time left on the right, once a stage has told its totals.
  auto* rate_row = new QHBoxLayout;
  bytes_ = new QLabel(frame_);
  bytes_->setObjectName("byteCount");
  rate_row->addWidget(bytes_);
  rate_row->addStretch();
  rate_ = new QLabel(frame_);
  rate_->setObjectName("rateText");
  rate_row->addWidget(rate_);
  inner->addLayout(rate_row);
  inner->addStretch();
  cancel_ = new QPushButton(Text("TXT_STOP2"), frame_);
  cancel_->setObjectName("Command1");
  cancel_->setFixedSize(80, 25);
  inner->addWidget(cancel_, 0, Qt::AlignHCenter);
  connect(cancel_, &QPushButton::clicked, this, &Frm_Progress::cancelRequested);

  total_label_->setVisible(false);
  bar_->setVisible(false);
}

// A new stage resets the file counter and the meter, so its counts start from zero.
void Frm_Progress::AddTask(const QString& text) {
  task_->setText(text);
  counter_ = 0;
  meter_.Reset();
  ShowCount();
}

void Frm_Progress::setFile(const QString& text) {
  AddFiles(1, text);
}

// An empty last keeps the previous file name shown. The path is cut from the left to the label's
// width, at least 100 pixels so it stays readable before the label is laid out; the tooltip holds
// the full path.
void Frm_Progress::AddFiles(qint64 count, const QString& last) {
  counter_ += count;
  if (!last.isEmpty()) {
    file_->setText(fontMetrics().elidedText(last, Qt::ElideLeft, std::max(file_->width(), 100)));
    file_->setToolTip(last);
  }
  ShowCount();
}

void Frm_Progress::setMax(qint64 max) {
  // QProgressBar counts in int, so max is shifted right until it fits and values get the same
  // shift. Example: max 2^33 needs shift 3, since 2^33 >> 2 = 2^31 is still above INT_MAX, giving
  // a bar maximum of 2^30. A negative max becomes 0.
  max_ = std::max<qint64>(max, 0);
  shift_ = 0;
  while ((max_ >> shift_) > INT_MAX) ++shift_;
  bar_->setMaximum(static_cast<int>(max_ >> shift_));
  ShowPercent();
}

void Frm_Progress::setValue(qint64 value) {
  // The value is clamped to 0..max_ before it is scaled with the same shift.
  value = std::clamp<qint64>(value, 0, max_);
  value_ = value;
  bar_->setValue(static_cast<int>(value >> shift_));
  ShowPercent();
}

void Frm_Progress::SetTotals(qint64 files, qint64 bytes) {
  meter_.SetTotals(clock_(), files, bytes);
  ShowCount();
}

void Frm_Progress::SetDone(qint64 files, qint64 bytes) {
  meter_.SetDone(clock_(), files, bytes);
  ShowCount();
}

int Frm_Progress::Percent() const {
  // Byte totals win over file totals, and both over the bar's value; 300 of 1200 bytes gives 25
  // whatever the file counts say. The meter results are capped at 100.
  if (meter_.HasTotals() && meter_.BytesTotal() > 0)
    return static_cast<int>(std::min<qint64>(100, meter_.BytesDone() * 100 / meter_.BytesTotal()));
  if (meter_.HasTotals() && meter_.FilesTotal() > 0)
    return static_cast<int>(std::min<qint64>(100, meter_.FilesDone() * 100 / meter_.FilesTotal()));
  if (max_ > 0) return static_cast<int>(value_ * 100 / max_);
  return 0;
}

void Frm_Progress::ShowPercent() {
  const int percent = Percent();
  // Repeated updates with the same whole percentage emit nothing.
  if (percent == percent_) return;
  percent_ = percent;
  emit percentChanged(percent);
}

void Frm_Progress::FullView() {
  total_label_->setVisible(true);
  bar_->setVisible(true);
}

void Frm_Progress::ShowCount() {
  if (!meter_.HasTotals()) {
    // Before the totals the stage counts what it has reported (files found, files handled).
    count_label_->setVisible(true);
    count_->setText(QString::number(counter_));
    bytes_->clear();
    rate_->clear();
    return;
  }
  count_label_->setVisible(false);
  count_->setText(QString::fromStdString(
      ReplacePlaceholder(ReplacePlaceholder(LangText("TXT_PROGRESS_FILES"), "%DONE%",
                                            std::to_string(meter_.FilesDone())),
                         "%TOTAL%", std::to_string(meter_.FilesTotal()))));
  // The bytes line appears only when a byte total is known; otherwise it is cleared.
  if (meter_.BytesTotal() > 0) {
    bytes_->setText(QString::fromStdString(ReplacePlaceholder(
        ReplacePlaceholder(LangText("TXT_PROGRESS_BYTES"), "%DONE%", SizeText(meter_.BytesDone())),
        "%TOTAL%", SizeText(meter_.BytesTotal()))));
  } else {
    bytes_->clear();
  }
  std::string rate;
  // Rate and time left are each optional; with both present they are joined by a comma, with
  // neither the line is empty.
  if (auto per_second = meter_.BytesPerSecond()) {
    rate = ReplacePlaceholder(LangText("TXT_PROGRESS_RATE"), "%RATE%",
                              SizeText(static_cast<int64_t>(*per_second)));
  }
  if (auto left = meter_.SecondsLeft()) {
    if (!rate.empty()) rate += ", ";
    rate += ReplacePlaceholder(LangText("TXT_PROGRESS_LEFT"), "%TIME%", DurationText(*left));
  }
  rate_->setText(QString::fromStdString(rate));
  // The totals path also recomputes the percentage, since the meter values feed Percent.
  ShowPercent();
}

}  // namespace bw
