/*
 * Checks that PathToQt and PathFromQt carry any byte path to a QString and back unchanged,
 * including bytes that are not valid UTF-8, without ever showing a replacement glyph, and that
 * text typed in Qt comes out as UTF-8.
 */
#include "ui/qt_path.h"

#include <QtTest>
#include <string>

#include "ui_test_registry.h"

using bw::PathFromQt;
using bw::PathToQt;

// A name comes back from the window byte for byte, whatever bytes it holds.
class QtPathTest : public QObject {
  Q_OBJECT

 private slots:
  void namesComeBackByteForByte_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");  // shown without a replacement glyph
    QTest::newRow("ascii") << QByteArray("/srv/data/a.txt") << true;
    QTest::newRow("utf-8") << QByteArray("/srv/Fotos \xc3\x9c/\xe2\x82\xac.jpg") << true;
    QTest::newRow("latin-1 byte") << QByteArray("/srv/caf\xe9/a.txt") << false;
    QTest::newRow("cut sequence") << QByteArray("/srv/\xe2\x82") << false;
    QTest::newRow("encoded surrogate") << QByteArray("/srv/\xed\xa0\x80x") << false;
    // Every byte from 0x80 to 0xFF once, in a row, so no single high byte may be lost or merged on
    // the way back.
    QTest::newRow("every high byte") << [] {
      QByteArray all("/");
      for (int b = 0x80; b <= 0xFF; ++b) all += static_cast<char>(b);
      return all;
    }() << false;
  }

  void namesComeBackByteForByte() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    const std::string path = bytes.toStdString();
    const QString shown = PathToQt(path);
    QCOMPARE(PathFromQt(shown), path);
    // A replacement glyph is ruled out for every row, readable or not.
    QCOMPARE(shown.contains(QChar(0xFFFD)), false);
    // Only valid UTF-8 must show exactly as its decoded text; other rows need only come back
    // unchanged.
    if (readable) QCOMPARE(shown, QString::fromUtf8(bytes));
  }

  void typedTextIsEncodedAsTheHostDoes() {
    QCOMPARE(PathFromQt(QStringLiteral("/tmp/\u00e9t\u00e9")),
             std::string("/tmp/\xc3\xa9t\xc3\xa9"));
    // An empty QString gives an empty path.
    QCOMPARE(PathFromQt(QString()), std::string());
  }
};

BW_UI_TEST(QtPathTest);
#include "qt_path_test.moc"
