// Photos dropped on the window: real camera files fill the seven fields, the status and
// the count field's tooltip; broken files, other files and folders leave the fields
// as they were; and a photo's values and a camera's never stand side by side.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <stdexcept>

#include <sys/stat.h>

#include "QtTestSupport.h"
#include "camera/FieldTable.h"
#include "camera/StatusText.h"
#include "camera/virtual/Scenario.h"
#include "photo/PhotoReading.h"
#include "ui/PhotoTexts.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/QtText.h"

using namespace frametick;
using namespace frametick::qttest;
using ui::qt::TForm1;
namespace photo_text = ui::photo_text;

namespace {

const QString kFixtures = QStringLiteral(FRAMETICK_PHOTO_FIXTURES);
const QString kScenarios = QStringLiteral(FRAMETICK_SCENARIOS);

// Real camera files among the fixtures, one for each maker the window is shown with.
const QString kNikon = QStringLiteral("exiv2-nikon-d70.jpg");
const QString kNikonD850 = QStringLiteral("_DSC8437.exv");  // serial, artist and copyright too
const QString kSony = QStringLiteral("exiv2-pr906.exv");
const QString kPentax = QStringLiteral("exiv2-bug884a.jpg");
// A Fujifilm X-T3 photo: its image counter (7), no shutter count.
const QString kFujifilm = QStringLiteral("exiv2-pr1409.exv");
// A Nikon body on the maker's list of rated shutter lives; of the three above, only the
// Sony is listed.
const QString kListedNikon = QStringLiteral("Stonehenge.exv");

QString q(std::string_view text) { return ui::qt::fromAnsi(text); }
QString fixture(const QString& name) { return kFixtures + '/' + name; }

QLineEdit* edit(const TForm1& form, Field field) {
    return form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(static_cast<int>(field) + 1));
}

QStringList fieldTexts(const TForm1& form) {
    QStringList texts;
    for (const auto& row : kFieldLabels) texts << edit(form, row.field)->text();
    return texts;
}

// The first line of the count field's tooltip: where the number came from.
QString countOrigin(const TForm1& form) { return edit(form, kShutterCountField)->toolTip().section('\n', 0, 0); }

photo::PhotoReading read(const QString& path) { return photo::readPhoto(QFile::encodeName(path).toStdString()); }

// What the window must show for a photo, top to bottom: the reader's values as text.
QStringList expectedFields(const photo::PhotoReading& r) {
    const auto text = [](const std::string& utf8) { return QString::fromStdString(utf8); };
    return {text(r.model),
            text(r.serialNumber),
            text(r.firmwareVersion),
            r.shutterCount ? QString::number(*r.shutterCount) : QString(),
            text(r.ownerName),
            text(r.artistName),
            text(r.copyright)};
}

// A drag of local files enters the widget and is dropped on it, as a file manager
// does; events a widget ignores go on to its parent. Returns whether the window took
// the drag.
bool dropFiles(QWidget* on, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = on->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &drop);
    return drop.isAccepted();
}

std::unique_ptr<CameraBackend> camera(const QString& scenario) {
    return virtualBackend(virtualcam::loadScenarioFile((kScenarios + '/' + scenario).toStdString()));
}

struct ShownWindow {
    explicit ShownWindow(const QString& scenario = QStringLiteral("good.json")) : backend(camera(scenario)), form(backend) {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) throw std::runtime_error("the window was not exposed");
    }
    void connectWith(const QString& scenario) {
        backend.replace(camera(scenario));
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    }
    bool drop(const QStringList& paths) { return dropFiles(&form, paths); }
    // Scenario files connected and fixture photos dropped, in order; false when a drop
    // is refused.
    bool runSteps(const QStringList& steps) {
        for (const auto& step : steps) {
            if (step.endsWith(QLatin1String(".json")))
                connectWith(step);
            else if (!drop({fixture(step)}))
                return false;
        }
        return true;
    }
    QString status() const { return form.statusPanel()->text(); }

    SwitchableBackend backend;
    TForm1 form;
};

// Files that hold no count, made in a temporary folder.
struct NoCountFiles {
    NoCountFiles() {
        if (!dir.isValid()) throw std::runtime_error("no temporary folder");
        QFile nikon(fixture(kNikon));
        if (!nikon.open(QIODevice::ReadOnly)) throw std::runtime_error("no Nikon fixture");
        // The JPEG's start with its metadata cut off inside the EXIF block.
        write(QStringLiteral("truncated.jpg"), nikon.read(kTruncatedSize));
        write(QStringLiteral("junk.jpg"), QByteArray(4096, '\x5A'));
        write(QStringLiteral("notes.txt"), QByteArrayLiteral("not a photo\n"));
        QDir(dir.path()).mkdir(QStringLiteral("folder"));
        // A pipe nobody writes to: opened, it would hold the window for ever.
        if (::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600) != 0)
            throw std::runtime_error("cannot make a pipe");
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    static constexpr qint64 kTruncatedSize = 200;
    QTemporaryDir dir;

private:
    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + name.toStdString());
    }
};

}  // namespace

class PhotoDropTest : public QObject {
    Q_OBJECT

private slots:
    // What the window hands its history: each finished reading with a count, the
    // camera's and the photo's, and nothing for a file without a count.
    void recorderGetsEachReadingWithACount() {
        ShownWindow w;
        std::vector<history::Reading> recorded;
        w.form.readings().setRecorder([&](history::Reading& r) { recorded.push_back(r); });
        w.connectWith(QStringLiteral("good.json"));
        NoCountFiles files;
        QVERIFY(w.drop({files.path(QStringLiteral("notes.txt"))}));
        QVERIFY(w.drop({fixture(kNikon)}));
        QCOMPARE(recorded.size(), std::size_t{2});
        QCOMPARE(recorded[0].source, history::Source::Camera);
        QCOMPARE(recorded[0].make, std::string("Canon"));
        QCOMPARE(recorded[0].model, std::string("Canon EOS 7D"));
        QCOMPARE(recorded[0].serial, std::string("0580123456"));
        QCOMPARE(recorded[0].shutterCount, std::uint64_t{12345});
        QCOMPARE(recorded[0].ownerName, std::string("Ada Lovelace"));
        const auto photo = read(fixture(kNikon));
        QCOMPARE(recorded[1].source, history::Source::Photo);
        QCOMPARE(recorded[1].shutterCount, *photo.shutterCount);
        QCOMPARE(recorded[1].serial, photo.serialNumber);
        QCOMPARE(recorded[1].recordedAt, photo.dateTaken.value_or(""));
        QVERIFY(recorded[1].origin.ends_with("/" + QString(kNikon).toStdString()));
    }

    // A real camera file from each maker: every field shows the photo's value, the
    // status says the count came from a photo, the tooltip names the photo and its date.
    // Dropped on a field, the drop still reaches the window.
    void realCameraFileFillsTheWindow_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("onto");
        QTest::newRow("Nikon") << kNikon << "NIKON" << "Form1";
        QTest::newRow("Nikon D850") << kNikonD850 << "NIKON" << "Form1";
        QTest::newRow("Sony") << kSony << "SONY" << "Form1";
        QTest::newRow("Pentax") << kPentax << "PENTAX" << "Form1";
        QTest::newRow("Nikon, dropped on the count field") << kNikon << "NIKON" << "Edit4";
        QTest::newRow("Pentax, dropped on the status bar") << kPentax << "PENTAX" << "StatusBar1";
    }
    void realCameraFileFillsTheWindow() {
        QFETCH(QString, file);
        QFETCH(QString, maker);
        QFETCH(QString, onto);
        const auto reading = read(fixture(file));
        QVERIFY2(reading.shutterCount.has_value(), reading.note.c_str());
        QVERIFY(QString::fromStdString(reading.make).toUpper().contains(maker));

        ShownWindow w;
        QWidget* target = onto == QLatin1String("Form1") ? &w.form : w.form.findChild<QWidget*>(onto);
        QVERIFY(target);
        QVERIFY(dropFiles(target, {fixture(file)}));

        QCOMPARE(fieldTexts(w.form), expectedFields(reading));
        QVERIFY(*reading.shutterCount > 0);
        QVERIFY(!edit(w.form, Field::Edit1)->text().isEmpty());
        QCOMPARE(w.status(), q(photo_text::kDone));
        QVERIFY2(QRegularExpression(QStringLiteral("^from the photo %1, taken \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)?$")
                                        .arg(QRegularExpression::escape(file)))
                     .match(countOrigin(w.form))
                     .hasMatch(),
                 qPrintable(countOrigin(w.form)));
        QVERIFY(w.form.findChild<QPushButton*>("Button1")->isEnabled());
    }

    // A photo after a camera reading: every field is the photo's, a value the photo
    // lacks is empty rather than the camera's.
    void photoAfterCameraLeavesNothingOfTheCamera() {
        ShownWindow w;
        w.connectWith(QStringLiteral("good.json"));
        const QStringList camera = fieldTexts(w.form);
        QCOMPARE(countOrigin(w.form), q(photo_text::kFromCamera));

        const auto reading = read(fixture(kNikon));
        const QStringList photo = expectedFields(reading);
        // The case shows something only where the camera has a value the photo lacks.
        bool photoLacksOne = false;
        for (int i = 0; i < photo.size(); ++i) photoLacksOne |= photo[i].isEmpty() && !camera[i].isEmpty();
        QVERIFY(photoLacksOne);

        QVERIFY(w.drop({fixture(kNikon)}));
        QCOMPARE(fieldTexts(w.form), photo);
        QVERIFY(countOrigin(w.form).startsWith(q(photo_text::kFromPhoto) + kNikon));
    }

    // Connect after a photo empties the photo's fields first; between two camera
    // readings the fields keep what the second does not write.
    void connectAfterPhotoStartsFromEmptyFields_data() {
        QTest::addColumn<QStringList>("before");  // a photo file name, or a scenario
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("origin");
        const QStringList none{"", "", "", "", "", "", ""};
        const QStringList good{"Canon EOS 7D", "0580123456", "2.0.3", "12345", "Ada Lovelace", "Ada L.",
                               "(c) 2026 Ada Lovelace"};
        QTest::newRow("photo, then no camera") << QStringList{kNikon} << "no-camera.json" << none << QString();
        QTest::newRow("photo, then a camera") << QStringList{kSony} << "good.json" << good << q(photo_text::kFromCamera);
        QTest::newRow("photo, then a camera without owner, artist and copyright")
            << QStringList{kPentax} << "no-owner-artist-copyright.json"
            << QStringList{"Canon EOS 550D", "1234567890", "1.0.9", "20480", "", "", ""} << q(photo_text::kFromCamera);
        QTest::newRow("camera, then no camera") << QStringList{"good.json"} << "no-camera.json" << good
                                                << q(photo_text::kFromCamera);
        QTest::newRow("camera, then one without owner, artist and copyright")
            << QStringList{"good.json"} << "no-owner-artist-copyright.json"
            << QStringList{"Canon EOS 550D", "1234567890", "1.0.9", "20480", "Ada Lovelace", "Ada L.",
                           "(c) 2026 Ada Lovelace"}
            << q(photo_text::kFromCamera);
    }
    void connectAfterPhotoStartsFromEmptyFields() {
        QFETCH(QStringList, before);
        QFETCH(QString, scenario);
        QFETCH(QStringList, fields);
        QFETCH(QString, origin);
        ShownWindow w;
        if (before.front().endsWith(QLatin1String(".json")))
            w.connectWith(before.front());
        else
            QVERIFY(w.drop({fixture(before.front())}));
        w.connectWith(scenario);
        QCOMPARE(fieldTexts(w.form), fields);
        QCOMPARE(countOrigin(w.form), origin);
    }

    // What holds no count is refused with its reason, and the fields keep the photo
    // read before it.
    void fileWithoutCountKeepsTheFields_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("status");  // empty: "Error! " and the reader's reason
        QTest::newRow("broken photo") << QStringList{"truncated.jpg"} << QString();
        QTest::newRow("not an image") << QStringList{"notes.txt"} << QString();
        QTest::newRow("junk named .jpg") << QStringList{"junk.jpg"} << QString();
        QTest::newRow("missing file") << QStringList{"gone.jpg"} << QString();
        QTest::newRow("folder") << QStringList{"folder"} << q(photo_text::kErrorPrefix) + q(photo_text::kFolder);
        QTest::newRow("pipe") << QStringList{"pipe"} << q(photo_text::kErrorPrefix) + q(photo_text::kNotAFile);
        QTest::newRow("several, none with a count")
            << QStringList{"notes.txt", "folder", "truncated.jpg"}
            << q(photo_text::kErrorPrefix) + QString::fromStdString(photo_text::noneOfSeveral(3));
    }
    void fileWithoutCountKeepsTheFields() {
        QFETCH(QStringList, names);
        QFETCH(QString, status);
        const NoCountFiles files;
        ShownWindow w;
        QVERIFY(w.drop({fixture(kNikon)}));
        const QStringList before = fieldTexts(w.form);
        const QString tooltip = edit(w.form, kShutterCountField)->toolTip();

        QStringList paths;
        for (const auto& name : names) paths << files.path(name);
        QVERIFY(w.drop(paths));
        QCOMPARE(fieldTexts(w.form), before);
        QCOMPARE(edit(w.form, kShutterCountField)->toolTip(), tooltip);
        if (status.isEmpty()) {
            const auto reading = read(paths.front());
            QVERIFY(!reading.shutterCount);
            QVERIFY(!reading.note.empty());
            QCOMPARE(w.status(), q(photo_text::kErrorPrefix) + QString::fromStdString(reading.note));
        } else {
            QCOMPARE(w.status(), status);
        }
        QVERIFY(w.form.findChild<QPushButton*>("Button1")->isEnabled());
    }

    // Several files: the first photo with a count is read, and the status says which.
    void severalFilesTakeTheFirstWithACount() {
        const NoCountFiles files;
        ShownWindow w;
        QVERIFY(w.drop({files.path("notes.txt"), files.path("truncated.jpg"), fixture(kPentax), fixture(kNikon)}));
        QCOMPARE(fieldTexts(w.form), expectedFields(read(fixture(kPentax))));
        QCOMPARE(w.status(), QString::fromStdString(photo_text::doneOfSeveral(3, 4)));
        QVERIFY(countOrigin(w.form).startsWith(q(photo_text::kFromPhoto) + kPentax + ','));
    }

    // Fujifilm's image counter fills the count field as an image count: the status and
    // the tooltip say so, no wear is given, and the history records it as an image
    // count with no shutter count; a photo with a shutter count dropped beside it is
    // the one shown.
    void imageCountIsShownAsSuch() {
        ShownWindow w;
        int recorded = 0;
        history::Reading record;
        w.form.readings().setRecorder([&](history::Reading& r) {
            ++recorded;
            record = r;
        });
        QVERIFY(w.drop({fixture(kFujifilm)}));
        QCOMPARE(edit(w.form, kShutterCountField)->text(), QStringLiteral("7 (image count, not a shutter count)"));
        QCOMPARE(w.status(), q(photo_text::kImageCountDone));
        const QStringList lines = edit(w.form, kShutterCountField)->toolTip().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.front().startsWith(q(photo_text::kFromPhoto) + kFujifilm));
        QCOMPARE(lines.back(), q(photo::kImageCountNote));
        QCOMPARE(edit(w.form, Field::Edit1)->text(), QStringLiteral("X-T3"));
        QCOMPARE(recorded, 1);
        QCOMPARE(record.imageCount, std::optional<std::uint64_t>(7));
        QVERIFY(!history::hasShutterCount(record));
        QCOMPARE(record.mechanicalShutterCount, std::optional<std::uint64_t>());
        QCOMPARE(record.serial, std::string("8CQ00434"));

        QVERIFY(w.drop({fixture(kFujifilm), fixture(kNikon)}));
        QCOMPARE(fieldTexts(w.form), expectedFields(read(fixture(kNikon))));
        QCOMPARE(w.status(), QString::fromStdString(photo_text::doneOfSeveral(2, 2)));
    }

    // A file name in characters Windows-1252 lacks still names the photo, with '?' for
    // each such character, as Windows shows it.
    void tooltipNamesAPhotoWhateverItsName() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = QStringLiteral("Fr\u00FCh \u5199\u771F.jpg");
        QVERIFY(QFile::copy(fixture(kNikon), dir.filePath(name)));
        ShownWindow w;
        QVERIFY(w.drop({dir.filePath(name)}));
        QCOMPARE(w.status(), q(photo_text::kDone));
        QVERIFY2(countOrigin(w.form).startsWith(QStringLiteral("from the photo Fr\u00FCh ??.jpg, taken ")),
                 qPrintable(countOrigin(w.form)));
    }

    // The tooltip's wear sentence, after the origin: a listed body's count against its
    // rating (the mechanical count where the photo keeps one apart), nothing for a body
    // not listed; and a camera reading around a photo claims only what it read itself.
    void tooltipSaysTheWear_data() {
        QTest::addColumn<QStringList>("steps");  // photo file names and scenarios, in order
        QTest::addColumn<QString>("photo");      // the photo whose wear shows; empty for none
        QTest::addColumn<int>("rating");
        QTest::addColumn<QString>("source");
        QTest::newRow("Nikon on the maker's list") << QStringList{kListedNikon} << kListedNikon << 100000 << "maker";
        QTest::newRow("Sony") << QStringList{kSony} << kSony << 200000 << "press-quoting-maker";
        QTest::newRow("Nikon not listed") << QStringList{kNikon} << QString() << 0 << QString();
        QTest::newRow("Pentax not listed") << QStringList{kPentax} << QString() << 0 << QString();
        QTest::newRow("listed camera, then a photo not listed")
            << QStringList{"worn-body.json", kNikon} << QString() << 0 << QString();
        QTest::newRow("listed camera, then a listed photo")
            << QStringList{"worn-body.json", kListedNikon} << kListedNikon << 100000 << "maker";
        QTest::newRow("listed photo, then a camera not listed")
            << QStringList{kListedNikon, "no-owner-artist-copyright.json"} << QString() << 0 << QString();
        QTest::newRow("listed photo, then no camera") << QStringList{kListedNikon, "no-camera.json"} << QString() << 0
                                                      << QString();
    }
    void tooltipSaysTheWear() {
        QFETCH(QStringList, steps);
        QFETCH(QString, photo);
        QFETCH(int, rating);
        QFETCH(QString, source);
        ShownWindow w;
        QVERIFY(w.runSteps(steps));
        const QStringList lines = edit(w.form, kShutterCountField)->toolTip().split('\n');
        const QStringList wear = lines.filter(QRegularExpression(QStringLiteral("^Wear:")));
        if (photo.isEmpty()) {
            QCOMPARE(wear, QStringList());
            return;
        }
        const auto reading = read(fixture(photo));
        const auto count = reading.mechanicalShutterCount ? reading.mechanicalShutterCount : reading.shutterCount;
        QVERIFY(count.has_value());
        QString rated = QString::number(rating);
        rated.insert(rated.size() - 3, QLatin1Char(','));
        const QString expected = QStringLiteral("Wear: %1% of %2 rated (source: %3)")
                                     .arg(QString::number(static_cast<double>(*count) * 100.0 / rating, 'f', 1), rated, source);
        QCOMPARE(wear, QStringList{expected});
        // It follows the origin sentence.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.front().startsWith(q(photo_text::kFromPhoto) + photo));
    }

    // The line under the fields names the dropped photo and says its wear in whole
    // percent (or why none), with the bar in tenths; a later Connect says it is over USB.
    void meaningLineNamesTheDroppedPhoto_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("photo");  // whose wear shows; empty for a body not listed
        QTest::addColumn<int>("rating");
        QTest::addColumn<QString>("origin");
        QTest::newRow("listed Nikon") << QStringList{kListedNikon} << kListedNikon << 100000
                                      << "From the dropped photo " + kListedNikon;
        QTest::newRow("Nikon not listed") << QStringList{kNikon} << QString() << 0 << "From the dropped photo " + kNikon;
        QTest::newRow("camera, then a photo") << QStringList{"worn-body.json", kListedNikon} << kListedNikon << 100000
                                              << "From the dropped photo " + kListedNikon;
        QTest::newRow("photo, then a camera not listed")
            << QStringList{kListedNikon, "no-owner-artist-copyright.json"} << QString() << 0 << QStringLiteral("Over USB");
    }
    void meaningLineNamesTheDroppedPhoto() {
        QFETCH(QStringList, steps);
        QFETCH(QString, photo);
        QFETCH(int, rating);
        QFETCH(QString, origin);
        ShownWindow w;
        QVERIFY(w.runSteps(steps));
        const QString text = w.form.findChild<QLabel*>(QStringLiteral("MeaningText"))->text();
        const int fill = w.form.findChild<QProgressBar*>(QStringLiteral("MeaningBar"))->value();
        QString wear = QStringLiteral("No rated life known for this body");
        int tenths = 0;
        if (!photo.isEmpty()) {
            const auto reading = read(fixture(photo));
            const auto count = reading.mechanicalShutterCount ? reading.mechanicalShutterCount : reading.shutterCount;
            QVERIFY(count.has_value());
            tenths = static_cast<int>(std::llround(static_cast<double>(*count) * 1000.0 / rating));
            const auto percent = std::llround(static_cast<double>(*count) * 100.0 / rating);
            QString rated = QString::number(rating);
            rated.insert(rated.size() - 3, QLatin1Char(','));
            wear = QStringLiteral("%1% of %2 rated (maker)").arg(QString::number(percent), rated);
        }
        QCOMPARE(text, wear + '\n' + origin);
        QCOMPARE(fill, std::min(tenths, 1000));
    }

    // Only local files are taken: a dragged text is refused and changes nothing.
    void dragWithoutFilesIsRefused() {
        ShownWindow w;
        w.connectWith(QStringLiteral("good.json"));
        const QStringList before = fieldTexts(w.form);
        const QString status = w.status();
        QMimeData data;
        data.setText(fixture(kNikon));
        data.setUrls({QUrl(QStringLiteral("https://frametick.example/photo.jpg"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.form, &enter);
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.form, &drop);
        QCOMPARE(fieldTexts(w.form), before);
        QCOMPARE(w.status(), status);
    }
};

FRAMETICK_QT_TEST_MAIN(PhotoDropTest)
#include "PhotoDropTest.moc"
