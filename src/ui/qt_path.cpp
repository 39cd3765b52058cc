/*
 * Converts paths between bytes and QString. PathToQt keeps the host decoding when re-encoding
 * gives back the same bytes. Otherwise it decodes valid UTF-8 stretches and turns every other byte
 * into U+DC00 plus that byte. PathFromQt reverses this when such characters appear and otherwise
 * uses the host encoding.
 */
#include "ui/qt_path.h"

#include <QFile>

#include "platform/utf8.h"

namespace bw {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool IsEscapedByte(QChar c) {
  // Covers U+DC80..U+DCFF; byte 0xE9, for example, is carried as U+DCE9 and becomes 0xE9 again at
  // the subtraction below.
  return c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF;
}

}  // namespace

QString PathToQt(std::string_view path) {
  const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
  QString text = QFile::decodeName(bytes);
  // Round-trip test: the host decoding is kept only when it loses no byte.
  if (QFile::encodeName(text) == bytes) return text;
  // Valid stretches as UTF-8, every other byte escaped.
  text.clear();
  for (size_t i = 0; i < path.size();) {
    const size_t n = Utf8SequenceLength(path, i);
    if (n == 0) {
      text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(path[i])));
      ++i;
    } else {
      text += QString::fromUtf8(path.data() + i, static_cast<qsizetype>(n));
      i += n;
    }
  }
  return text;
}

std::string PathFromQt(const QString& text) {
  bool escaped = false;
  // One pass decides whether the escape path is needed at all.
  for (QChar c : text) escaped = escaped || IsEscapedByte(c);
  if (!escaped) return QFile::encodeName(text).toStdString();
  std::string bytes;
  QString run;
  // Ordinary characters between escapes are encoded as UTF-8, matching how PathToQt decoded them.
  const auto flush = [&] {
    bytes += run.toUtf8().toStdString();
    run.clear();
  };
  for (QChar c : text) {
    if (IsEscapedByte(c)) {
      flush();
      bytes += static_cast<char>(c.unicode() - kEscapeBase);
    } else {
      run += c;
    }
  }
  flush();
  return bytes;
}

}  // namespace bw
