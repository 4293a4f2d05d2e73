// The window on its own: what a fresh one shows, what a reading writes into it,
// how the user can and cannot use its fields, and what happens when a handler throws.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "QtTestSupport.h"
#include "app/qt/UnavailableBackend.h"
#include "camera/FieldTable.h"
#include "camera/virtual/Scenario.h"
#include "ui/AboutMessage.h"
#include "ui/AppTexts.h"
#include "ui/FormDescription.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/QtText.h"

using namespace frametick;
using namespace frametick::qttest;
using ui::qt::TForm1;

namespace {

const QString kScenarios = QStringLiteral(FRAMETICK_SCENARIOS);

QString q(std::string_view text) { return ui::qt::fromAnsi(text); }

QLineEdit* edit(const TForm1& form, Field field) {
    return form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(static_cast<int>(field) + 1));
}

QPushButton* button(const TForm1& form, const char* name) { return form.findChild<QPushButton*>(name); }

// The count field's tooltip, a sentence a line.
QStringList countTooltipLines(const TForm1& form) {
    return edit(form, Field::Edit4)->toolTip().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList wearLines(const TForm1& form) {
    return countTooltipLines(form).filter(QRegularExpression(QStringLiteral("^Wear:")));
}

// The wear sentence the reader's JSON calls for; empty when it claims no share.
QString expectedWearSentence(const nlohmann::json& reading) {
    const auto& rated = reading.at("rated_shutter_life");
    const auto& percent = reading.at("wear_percent");
    if (rated.is_null() || percent.is_null()) return {};
    QString actuations = QString::number(rated.at("actuations").get<std::uint32_t>());
    for (auto at = actuations.size() - 3; at > 0; at -= 3) actuations.insert(at, QLatin1Char(','));
    return QStringLiteral("Wear: %1% of %2 rated (source: %3)")
        .arg(QString::number(percent.get<double>(), 'f', 1), actuations,
             QString::fromStdString(rated.at("source_kind").get<std::string>()));
}

// The texts the status panel was painted with, in order: what the user saw.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : label_(label) { label_->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::Paint) texts << label_->text();
        return false;
    }

private:
    QLabel* label_;
};

// A window on a backend, shown and ready for input.
struct ShownWindow {
    explicit ShownWindow(std::unique_ptr<CameraBackend> b) : backend(std::move(b)), form(backend) {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) throw std::runtime_error("the window was not exposed");
    }
    void clickConnect() { QTest::mouseClick(button(form, "Button1"), Qt::LeftButton); }

    SwitchableBackend backend;
    TForm1 form;
};

// An SDK that throws from a property read, as a broken driver might.
class ThrowingBackend final : public CameraBackend, private CameraSdk {
public:
    ThrowingBackend() : inner_(virtualcam::builtinScenario()) {}
    CameraSdk& sdk() override { return *this; }
    ShutterCountSource& shutterCountSource() override { return inner_.shutterCountSource(); }

private:
    CameraSdk& in() { return inner_.sdk(); }
    SdkResult initialize() override { return in().initialize(); }
    SdkResult terminate() override { return in().terminate(); }
    SdkResult release(SdkHandle o) override { return in().release(o); }
    SdkResult getChildCount(SdkHandle l, std::uint32_t& c) override { return in().getChildCount(l, c); }
    SdkResult getChildAtIndex(SdkHandle l, std::int32_t i, SdkHandle& c) override {
        return in().getChildAtIndex(l, i, c);
    }
    SdkResult getPropertySize(SdkHandle, PropertyId, std::int32_t, std::uint32_t&, std::uint32_t&) override {
        throw std::runtime_error("the camera went away");
    }
    SdkResult getPropertyData(SdkHandle c, PropertyId id, std::int32_t p, std::uint32_t s, void* b) override {
        return in().getPropertyData(c, id, p, s, b);
    }
    SdkResult getCameraList(SdkHandle& l) override { return in().getCameraList(l); }
    SdkResult openSession(SdkHandle c) override { return in().openSession(c); }
    SdkResult closeSession(SdkHandle c) override { return in().closeSession(c); }

    virtualcam::VirtualCameraBackend inner_;
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::qt::Application::setTitle(q(ui::kApplicationTitle)); }

    void freshWindowShowsNothingYet() {
        ShownWindow w(virtualBackend(virtualcam::builtinScenario()));
        QCOMPARE(w.form.windowTitle(), q(ui::kMainWindow.caption));
        for (const auto& row : kFieldLabels) QVERIFY(edit(w.form, row.field)->text().isEmpty());
        QCOMPARE(w.form.statusPanel()->text(), QStringLiteral("Please Connect Camera To USB ..."));
        QVERIFY(button(w.form, "Button1")->isEnabled());
        QVERIFY(button(w.form, "Button2")->isEnabled());
    }

    void componentsFollowTheDescription() {
        ShownWindow w(virtualBackend(virtualcam::builtinScenario()));
        QCOMPARE(w.form.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^[A-Za-z]+[0-9]+$"))).size(),
                 qsizetype(ui::kComponents.size()));
        for (const auto& c : ui::kComponents) {
            const QString name = QString::fromLatin1(c.name);
            auto* widget = w.form.findChild<QWidget*>(name);
            QVERIFY2(widget, qPrintable(name));
            QCOMPARE(widget->parentWidget()->objectName(),
                     c.parent.empty() ? QStringLiteral("Form1") : QString::fromLatin1(c.parent));
            QCOMPARE(widget->pos(), QPoint(c.rect.left, c.rect.top));
            const QString expected = c.captionIsWebAddress ? q(ui::webAddress()) : q(c.caption);
            switch (c.kind) {
                case ui::Kind::Label:
                    QCOMPARE(qobject_cast<QLabel*>(widget)->text(), expected);
                    break;
                case ui::Kind::Edit:
                    QCOMPARE(widget->size(), QSize(c.rect.width, c.rect.height));
                    QCOMPARE(qobject_cast<QLineEdit*>(widget)->isReadOnly(), c.readOnly);
                    break;
                case ui::Kind::Button:
                    QCOMPARE(widget->size(), QSize(c.rect.width, c.rect.height));
                    QCOMPARE(qobject_cast<QPushButton*>(widget)->text(), expected);
                    break;
                case ui::Kind::GroupBox:
                    QCOMPARE(widget->size(), QSize(c.rect.width, c.rect.height));
                    QCOMPARE(qobject_cast<QGroupBox*>(widget)->title(), expected);
                    break;
                case ui::Kind::StatusBar:
                    QCOMPARE(widget->geometry(), QRect(c.rect.left, c.rect.top, c.rect.width, c.rect.height));
                    QCOMPARE(w.form.statusPanel()->width(), ui::kMainWindow.statusPanelWidth);
                    break;
            }
        }
        // Each label sits beside its field, on the same row.
        for (const auto& row : kFieldLabels) {
            QLabel* beside = nullptr;
            for (auto* l : w.form.findChildren<QLabel*>())
                if (l->text() == q(row.label)) beside = l;
            QVERIFY2(beside, row.label.data());
            QVERIFY(qAbs(beside->geometry().center().y() - edit(w.form, row.field)->geometry().center().y()) <= 3);
        }
    }

    void fontsAreTheDesignedOnes() {
        ShownWindow w(virtualBackend(virtualcam::builtinScenario()));
        const QFontInfo field(edit(w.form, Field::Edit1)->font());
        const QFontInfo link(w.form.findChild<QLabel*>("Label10")->font());
        QCOMPARE(field.pixelSize(), 11);
        QCOMPARE(link.pixelSize(), 16);
        QVERIFY(!link.underline());
        // Debian's fonts-wine carries the face outside fontconfig's folders.
        if (QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")) ||
            QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
            QCOMPARE(field.family(), QStringLiteral("Tahoma"));
            QCOMPARE(link.family(), QStringLiteral("Tahoma"));
        }
    }

    void connectReadsScenario_data() {
        QTest::addColumn<QString>("scenario");
        const QDir expected(kScenarios + QStringLiteral("/expected"));
        const auto names = expected.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const auto& name : names) QTest::newRow(qPrintable(name)) << name;
    }

    // The fields, the final status and every status on the way, as the reader's
    // expected results give them.
    void connectReadsScenario() {
        QFETCH(QString, scenario);
        QFile expectedFile(kScenarios + QStringLiteral("/expected/") + scenario);
        QVERIFY(expectedFile.open(QIODevice::ReadOnly));
        const auto expected = nlohmann::json::parse(expectedFile.readAll().toStdString());

        ShownWindow w(virtualBackend(virtualcam::loadScenarioFile((kScenarios + '/' + scenario).toStdString())));
        PaintedTexts painted(w.form.statusPanel());
        w.clickConnect();

        for (const auto& row : kFieldLabels) {
            const auto& value = expected.at(std::string(row.jsonKey));
            // The JSON's count is the body's unsigned number (or null); the window shows
            // it as it always has, past bit 31 negative.
            QString shown = value.is_null()     ? QString()
                            : value.is_number() ? QString::number(static_cast<std::int32_t>(value.get<std::uint32_t>()))
                                                : QString::fromStdString(value.get<std::string>());
            // The camera's texts are shown, never obeyed: a control character (the C1
            // ones that cp1252 leaves undefined among them) shows as U+FFFD.
            for (QChar& c : shown)
                if (c.category() == QChar::Other_Control) c = QChar(0xFFFD);
            QCOMPARE(edit(w.form, row.field)->text(), shown);
        }
        QCOMPARE(w.form.statusPanel()->text(), QString::fromStdString(expected.at("status").get<std::string>()));
        QStringList history;
        for (const auto& status : expected.at("status_history")) history << QString::fromStdString(status.get<std::string>());
        QCOMPARE(painted.texts, history);
        QVERIFY(button(w.form, "Button1")->isEnabled());
        const QString wear = expectedWearSentence(expected);
        QCOMPARE(wearLines(w.form), wear.isEmpty() ? QStringList() : QStringList{wear});
    }

    // The count field's tooltip says the wear against the body's rated life, on whose
    // word; for a body not listed, or a count of another body, it claims nothing.
    void countTooltipSaysTheWear_data() {
        QTest::addColumn<QStringList>("scenarios");
        QTest::addColumn<QString>("wear");
        QTest::newRow("worn body") << QStringList{"worn-body.json"}
                                   << "Wear: 32.1% of 150,000 rated (source: press-quoting-maker)";
        QTest::newRow("past its rating") << QStringList{"past-rated-life.json"}
                                         << "Wear: 130.9% of 400,000 rated (source: press-quoting-maker)";
        QTest::newRow("count of 0") << QStringList{"zero-count.json"} << "Wear: 0.0% of 150,000 rated (source: retailer)";
        QTest::newRow("not listed") << QStringList{"no-owner-artist-copyright.json"} << QString();
        QTest::newRow("listed, no count") << QStringList{"null-value-pointer.json"} << QString();
        // The second body is listed but gives no count: the count shown is the first body's.
        QTest::newRow("name of one body, count of another") << QStringList{"good.json", "null-value-pointer.json"}
                                                            << QString();
        // A reading that reaches no camera leaves the last body, and its sentence, on show.
        QTest::newRow("then no camera") << QStringList{"worn-body.json", "no-camera.json"}
                                        << "Wear: 32.1% of 150,000 rated (source: press-quoting-maker)";
        QTest::newRow("unlisted after listed") << QStringList{"worn-body.json", "high-bytes.json"} << QString();
    }

    void countTooltipSaysTheWear() {
        QFETCH(QStringList, scenarios);
        QFETCH(QString, wear);
        const auto load = [](const QString& name) {
            return virtualBackend(virtualcam::loadScenarioFile((kScenarios + '/' + name).toStdString()));
        };
        ShownWindow w(load(scenarios.front()));
        for (const auto& scenario : scenarios) {
            w.backend.replace(load(scenario));
            w.clickConnect();
        }
        QCOMPARE(wearLines(w.form), wear.isEmpty() ? QStringList() : QStringList{wear});
        // The sentence is the whole of the tooltip's wear: one line, the rest untouched.
        if (!wear.isEmpty()) QCOMPARE(countTooltipLines(w.form).count(wear), 1);
    }

    // The line under the fields says the same without a hover: the wear in whole
    // percent with its bar (full at the rating), or why there is none, and where the
    // count came from. A reading without a count empties it; one that reaches no
    // camera leaves it as it was.
    void meaningLineSaysWhatTheCountMeans_data() {
        QTest::addColumn<QStringList>("scenarios");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fill");
        QTest::newRow("worn body") << QStringList{"worn-body.json"}
                                   << "32% of 150,000 rated (press-quoting-maker)\nOver USB" << 321;
        QTest::newRow("past its rating") << QStringList{"past-rated-life.json"}
                                         << "131% of 400,000 rated (press-quoting-maker)\nOver USB" << 1000;
        QTest::newRow("count of 0") << QStringList{"zero-count.json"} << "0% of 150,000 rated (retailer)\nOver USB" << 0;
        QTest::newRow("not listed") << QStringList{"no-owner-artist-copyright.json"}
                                    << "No rated life known for this body\nOver USB" << 0;
        QTest::newRow("listed, no count") << QStringList{"null-value-pointer.json"} << QString() << 0;
        QTest::newRow("then no camera") << QStringList{"worn-body.json", "no-camera.json"}
                                        << "32% of 150,000 rated (press-quoting-maker)\nOver USB" << 321;
        QTest::newRow("unlisted after listed") << QStringList{"worn-body.json", "high-bytes.json"}
                                               << "No rated life known for this body\nOver USB" << 0;
    }

    void meaningLineSaysWhatTheCountMeans() {
        QFETCH(QStringList, scenarios);
        QFETCH(QString, text);
        QFETCH(int, fill);
        const auto load = [](const QString& name) {
            return virtualBackend(virtualcam::loadScenarioFile((kScenarios + '/' + name).toStdString()));
        };
        ShownWindow w(load(scenarios.front()));
        auto* line = w.form.findChild<QLabel*>(QStringLiteral("MeaningText"));
        auto* bar = w.form.findChild<QProgressBar*>(QStringLiteral("MeaningBar"));
        QVERIFY(line && bar);
        QVERIFY(line->text().isEmpty());
        for (const auto& scenario : scenarios) {
            w.backend.replace(load(scenario));
            w.clickConnect();
        }
        QCOMPARE(line->text(), text);
        QCOMPARE(bar->value(), fill);
        QCOMPARE(bar->maximum(), 1000);
        // Seen without a hover: on the window, under the group of fields, above the link.
        QVERIFY(line->isVisible() && bar->isVisible());
        const QRect group = w.form.findChild<QGroupBox*>(QStringLiteral("GroupBox1"))->geometry();
        const QRect link = w.form.findChild<QLabel*>(QStringLiteral("Label10"))->geometry();
        QVERIFY(bar->geometry().top() > group.bottom() && line->geometry().top() > bar->geometry().bottom());
        QVERIFY(line->geometry().bottom() < link.top());
        // Both lines fit in the line's width, in the window's font.
        for (const auto& part : text.split(QLatin1Char('\n')))
            QVERIFY2(line->fontMetrics().horizontalAdvance(part) <= line->width(), qPrintable(part));
    }

    // Each status is painted while the reading runs, with Connect switched off until
    // the reading has given everything back.
    void connectIsOffWhileReading() {
        struct EnabledAtPaint : QObject {
            EnabledAtPaint(QLabel* l, QPushButton* b) : label(l), connect(b) { label->installEventFilter(this); }
            bool eventFilter(QObject* o, QEvent* e) override {
                if (o == label && e->type() == QEvent::Paint) states << connect->isEnabled();
                return false;
            }
            QLabel* label;
            QPushButton* connect;
            QList<bool> states;
        };
        ShownWindow w(virtualBackend(virtualcam::builtinScenario()));
        auto* connect = button(w.form, "Button1");
        EnabledAtPaint atPaint(w.form.statusPanel(), connect);
        w.clickConnect();
        QCOMPARE(atPaint.states.size(), 8);
        QCOMPARE(atPaint.states.mid(0, 7), QList<bool>(7, false));
        QVERIFY(atPaint.states.last());  // "Shutter Count Done!" follows switching Connect on
        QVERIFY(connect->isEnabled());
    }

    void secondRunKeepsFieldsTheCameraLacks() {
        ShownWindow w(virtualBackend(virtualcam::loadScenarioFile((kScenarios + "/good.json").toStdString())));
        w.clickConnect();
        w.backend.replace(
            virtualBackend(virtualcam::loadScenarioFile((kScenarios + "/no-owner-artist-copyright.json").toStdString())));
        w.clickConnect();
        QCOMPARE(edit(w.form, Field::Edit1)->text(), QStringLiteral("Canon EOS 550D"));
        QCOMPARE(edit(w.form, Field::Edit2)->text(), QStringLiteral("1234567890"));
        QCOMPARE(edit(w.form, Field::Edit3)->text(), QStringLiteral("1.0.9"));
        QCOMPARE(edit(w.form, Field::Edit4)->text(), QStringLiteral("20480"));
        QCOMPARE(edit(w.form, Field::Edit5)->text(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(edit(w.form, Field::Edit6)->text(), QStringLiteral("Ada L."));
        QCOMPARE(edit(w.form, Field::Edit7)->text(), QStringLiteral("(c) 2026 Ada Lovelace"));
        QCOMPARE(w.form.statusPanel()->text(), QStringLiteral("Shutter Count Done!"));
    }

    void fieldsCanBeCopiedButNotChanged() {
        ShownWindow w(virtualBackend(virtualcam::builtinScenario()));
        w.clickConnect();
        w.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        for (const auto& row : kFieldLabels) {
            auto* field = edit(w.form, row.field);
            const QString before = field->text();
            QVERIFY(field->isReadOnly());
            field->setFocus();
            QTest::keyClicks(field, QStringLiteral("xyz"));
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(field->text(), before);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(field->selectedText(), before);
            QGuiApplication::clipboard()->clear();
            QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), before);
        }
    }

    void tabGoesThroughTheFieldsThenConnectThenAbout() {
        ShownWindow w(virtualBackend(virtualcam::builtinScenario()));
        w.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.form));
        const QStringList order{"Edit1", "Edit7", "Edit6", "Edit5", "Edit4", "Edit3", "Edit2", "Button1", "Button2", "Edit1"};
        QCOMPARE(QApplication::focusWidget()->objectName(), order.first());
        for (const auto& next : order.mid(1)) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), next);
        }
    }

    void windowIsFixedWithOnlyClose() {
        ShownWindow w(virtualBackend(virtualcam::builtinScenario()));
        const QSize designed(ui::kMainWindow.clientWidth, ui::kMainWindow.clientHeight);
        QCOMPARE(w.form.size(), designed);
        QCOMPARE(w.form.minimumSize(), designed);
        QCOMPARE(w.form.maximumSize(), designed);
        const auto flags = w.form.windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!w.form.findChild<QStatusBar*>("StatusBar1")->isSizeGripEnabled());
        w.form.resize(designed * 2);
        QCOMPARE(w.form.size(), designed);
    }

    // Until the platform has a camera SDK: the reading ends on the connect error.
    void withoutCameraSdkConnectEndsOnError() {
        ShownWindow w(std::make_unique<app::UnavailableBackend>());
        PaintedTexts painted(w.form.statusPanel());
        w.clickConnect();
        QCOMPARE(painted.texts, QStringList{QStringLiteral("Error Connecting Camera")});
        for (const auto& row : kFieldLabels) QVERIFY(edit(w.form, row.field)->text().isEmpty());
        QVERIFY(button(w.form, "Button1")->isEnabled());
    }

    // The exception is shown under the application title, the reading gives back
    // what it held, and the window goes on working.
    void exceptionFromHandlerIsShownAndProgramGoesOn() {
        ShownWindow w(std::make_unique<ThrowingBackend>());
        MessageBoxCatcher catcher;
        w.clickConnect();
        QTRY_COMPARE(catcher.seen().size(), std::size_t(1));
        const SeenBox& box = catcher.seen().front();
        QCOMPARE(box.caption, q(ui::kApplicationTitle));
        QCOMPARE(box.text, QStringLiteral("the camera went away."));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(button(w.form, "Button1")->isEnabled());
        QCOMPARE(edit(w.form, Field::Edit4)->text(), QStringLiteral("48213"));

        w.backend.replace(virtualBackend(virtualcam::builtinScenario()));
        w.clickConnect();
        QCOMPARE(w.form.statusPanel()->text(), QStringLiteral("Shutter Count Done!"));
        QCOMPARE(catcher.seen().size(), std::size_t(1));
    }
};

FRAMETICK_QT_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
