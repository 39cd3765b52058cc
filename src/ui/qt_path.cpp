#include "ui/qt_path.h"

#include <QFile>

namespace bw {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool IsEscapedByte(QChar c) {
  return c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF;
}

// Length of the valid UTF-8 sequence at `i`, 0 when there is none.
size_t Utf8Length(std::string_view text, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char b0 = at(0);
  if (b0 < 0x80) return 1;
  const size_t n = b0 >= 0xC2 && b0 <= 0xDF   ? 2
                   : b0 >= 0xE0 && b0 <= 0xEF ? 3
                   : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                              : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((at(k) & 0xC0) != 0x80) return 0;
  }
  const unsigned char b1 = at(1);
  if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0) || (b0 == 0xF0 && b1 < 0x90) ||
      (b0 == 0xF4 && b1 >= 0x90)) {
    return 0;  // overlong, a surrogate, or beyond U+10FFFF
  }
  return n;
}

}  // namespace

QString PathToQt(std::string_view path) {
  const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
  QString text = QFile::decodeName(bytes);
  if (QFile::encodeName(text) == bytes) return text;
  // Valid stretches as UTF-8, every other byte escaped.
  text.clear();
  for (size_t i = 0; i < path.size();) {
    const size_t n = Utf8Length(path, i);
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
  for (QChar c : text) escaped = escaped || IsEscapedByte(c);
  if (!escaped) return QFile::encodeName(text).toStdString();
  std::string bytes;
  QString run;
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
