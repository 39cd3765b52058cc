#include "ui/frm_progress.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <climits>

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
  count_row->addWidget(BoldLabel(Text("TXT_FILESLOCATED"), frame_));
  count_ = new QLabel("0", frame_);
  count_->setObjectName("fileCount");
  count_row->addWidget(count_);
  inner->addLayout(count_row);
  inner->addStretch();
  cancel_ = new QPushButton(Text("TXT_STOP2"), frame_);
  cancel_->setObjectName("Command1");
  cancel_->setFixedSize(80, 25);
  inner->addWidget(cancel_, 0, Qt::AlignHCenter);
  connect(cancel_, &QPushButton::clicked, this, &Frm_Progress::cancelRequested);

  total_label_->setVisible(false);
  bar_->setVisible(false);
}

void Frm_Progress::AddTask(const QString& text) {
  task_->setText(text);
  counter_ = 0;
  ShowCount();
}

void Frm_Progress::setFile(const QString& text) {
  AddFiles(1, text);
}

void Frm_Progress::AddFiles(qint64 count, const QString& last) {
  counter_ += count;
  if (!last.isEmpty()) {
    file_->setText(fontMetrics().elidedText(last, Qt::ElideLeft, std::max(file_->width(), 100)));
    file_->setToolTip(last);
  }
  ShowCount();
}

void Frm_Progress::setMax(qint64 max) {
  max_ = std::max<qint64>(max, 0);
  shift_ = 0;
  while ((max_ >> shift_) > INT_MAX) ++shift_;
  bar_->setMaximum(static_cast<int>(max_ >> shift_));
}

void Frm_Progress::setValue(qint64 value) {
  value = std::clamp<qint64>(value, 0, max_);
  bar_->setValue(static_cast<int>(value >> shift_));
}

void Frm_Progress::FullView() {
  total_label_->setVisible(true);
  bar_->setVisible(true);
}

void Frm_Progress::ShowCount() {
  count_->setText(QString::number(counter_));
}

}  // namespace bw
