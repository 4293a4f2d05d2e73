// Photos named at start (the command line, a file manager's "Open With"): the window
// reads them exactly as a drop of the same files; a missing file, a
// folder and a file that is not a photo give the statuses a drop gives.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QDropEvent>
#include <QTemporaryDir>
#include <QUrl>
#include <stdexcept>

#include "QtTestSupport.h"
#include "app/qt/Startup.h"
#include "camera/FieldTable.h"
#include "camera/virtual/Scenario.h"
#include "ui/PhotoTexts.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/QtText.h"

using namespace frametick;
using namespace frametick::qttest;
using ui::qt::TForm1;

namespace {

// The macro must expand to a string literal, since QStringLiteral builds the string at compile
// time.
const QString kFixtures = QStringLiteral(FRAMETICK_PHOTO_FIXTURES);
const QString kNikon = QStringLiteral("exiv2-nikon-d70.jpg");

// Texts come in the order of kFieldLabels, so two windows compare position by position. Widget
// names count from one: a field of value 3 is the widget Edit4.
QStringList fieldTexts(const TForm1& form) {
    QStringList texts;
    for (const auto& row : kFieldLabels)
        texts << form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(static_cast<int>(row.field) + 1))->text();
    return texts;
}

// Sends the drop alone, with no drag entering first. The event only points at data, which may live
// on the stack because sendEvent returns after the handler has run.
void drop(TForm1& form, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &event);
}

std::vector<std::string> utf8(const QStringList& paths) {
    std::vector<std::string> out;
    for (const auto& path : paths) out.push_back(path.toStdString());
    return out;
}

}  // namespace

class PhotoArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    void namedAtStartReadsAsADrop_data() {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("a photo with a count") << QStringList{kFixtures + '/' + kNikon};
        QTest::newRow("a missing file") << QStringList{QStringLiteral("missing.jpg")};
        QTest::newRow("a folder") << QStringList{QStringLiteral("folder")};
        QTest::newRow("not a photo") << QStringList{QStringLiteral("notes.txt")};
        QTest::newRow("several, the photo last")
            << QStringList{QStringLiteral("notes.txt"), QStringLiteral("folder"), kFixtures + '/' + kNikon};
    }
    void namedAtStartReadsAsADrop() {
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QFile notes(dir.filePath(QStringLiteral("notes.txt")));
        // Closing the file below flushes the text to disk before either window reads it.
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("not a photo\n") > 0);
        notes.close();
        QStringList paths;
        // The fixture's absolute path stays as it is; missing.jpg lands in the fresh temporary
        // folder, where nothing of that name was made.
        for (const auto& name : names) paths << (QDir::isAbsolutePath(name) ? name : dir.filePath(name));

        auto droppedOn = virtualBackend(virtualcam::builtinScenario());
        TForm1 dropped(*droppedOn);
        dropped.show();
        drop(dropped, paths);
        const QString status = dropped.statusPanel()->text();
        // Two windows that both said nothing would compare equal below, so the reference status
        // must hold text.
        QVERIFY(!status.isEmpty());

        auto backend = virtualBackend(virtualcam::builtinScenario());
        // Must exist before startUp: its timer also fires inside a modal box's own event loop, so
        // a box shown there is answered instead of blocking the test.
        MessageBoxCatcher catcher;
        const auto form = app::startUp(*backend, utf8(paths));
        QVERIFY(form->isVisible());
        // Runs the event loop until the status matches or the wait times out, so a reading that
        // finishes after startUp returns still counts. The fields are compared only after that.
        QTRY_COMPARE(form->statusPanel()->text(), status);
        QCOMPARE(fieldTexts(*form), fieldTexts(dropped));
    }

    void aPhotoWithACountFillsTheWindow() {
        auto backend = virtualBackend(virtualcam::builtinScenario());
        MessageBoxCatcher catcher;
        const auto form = app::startUp(*backend, {(kFixtures + '/' + kNikon).toStdString()});
        // A fixed expectation: the comparison with a drop would also pass if both windows failed
        // alike.
        QTRY_COMPARE(form->statusPanel()->text(), ui::qt::fromAnsi(ui::photo_text::kDone));
        // Index 3 is the shutter count, shown in Edit4.
        QVERIFY(!fieldTexts(*form)[3].isEmpty());
    }
};

FRAMETICK_QT_TEST_MAIN(PhotoArgumentsTest)
#include "PhotoArgumentsTest.moc"
