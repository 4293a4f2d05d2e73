// The About box and the link label: the message and its caption, the pointer over
// the link, and every mouse release that opens the address.
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "QtTestSupport.h"
#include "camera/virtual/Scenario.h"
#include "ui/AboutMessage.h"
#include "ui/AppTexts.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/QtText.h"

using namespace frametick;
using namespace frametick::qttest;
using ui::qt::TForm1;

// Receives what the desktop's default handler would have been asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // URL handlers are registered for the whole process, so while this object lives an http or
    // https address reaches `open` instead of a browser. The slot is found by its name, so
    // renaming it means changing these strings.
    UrlCatcher() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    // Removes the registrations before the object goes, so that a later open request is not sent
    // to a destroyed receiver.
    ~UrlCatcher() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    // Keeps one entry per request, repeats included, so its size is the number of times the link
    // opened.
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

// Where a press or a release happens, in the window's coordinates.
enum class Place { OnLink, OnGroup, OnEdit, OnButton };
// One half of a click: `press` is true for pressing and false for releasing. A click on the link
// is therefore two steps with the same button and place.
struct MouseStep {
    bool press;
    Qt::MouseButton button;
    Place place;
};
// Lets a list of steps be stored in a test data column and taken out again with QFETCH.
Q_DECLARE_METATYPE(QList<MouseStep>)

class AboutAndLinkTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CameraBackend> backend_;
    // Declared after the backend it is built from, so it is destroyed first.
    std::unique_ptr<TForm1> form_;

    // Events are sent to the native window, not to a widget, so Qt itself picks the receiver and
    // keeps its mouse grab between press and release. The handle exists only once the form has
    // been shown.
    QWindow* window() const { return form_->windowHandle(); }
    QLabel* link() const { return form_->findChild<QLabel*>("Label10"); }
    QPoint at(Place place) const {
        const char* name = place == Place::OnLink    ? "Label10"
                           : place == Place::OnGroup ? "GroupBox1"
                           : place == Place::OnEdit  ? "Edit3"
                                                     : "Button2";
        auto* widget = form_->findChild<QWidget*>(name);
        // A point 4 pixels in from the bottom left corner, (4, 96) for a height of 100, chosen so
        // that the group box itself receives the event and not a widget inside it.
        if (place == Place::OnGroup) return widget->mapTo(form_.get(), QPoint(4, widget->height() - 4));
        return widget->mapTo(form_.get(), widget->rect().center());
    }

private slots:
    void initTestCase() { ui::qt::Application::setTitle(ui::qt::fromAnsi(ui::kApplicationTitle)); }

    void init() {
        backend_ = virtualBackend(virtualcam::builtinScenario());
        form_ = std::make_unique<TForm1>(*backend_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // Start with the pointer away from the link.
        QTest::mouseMove(window(), at(Place::OnGroup));
    }

    void cleanup() {
        // The form goes before the backend it uses. The cursor stack below belongs to the
        // application, so a hand left on it would make the next pointer test fail at its first
        // check.
        form_.reset();
        backend_.reset();
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    }

    void aboutShowsTheFiveLinesUnderTheTitle() {
        // Has to exist before the click, since the box that the click opens is modal.
        MessageBoxCatcher catcher;
        QTest::mouseClick(form_->findChild<QPushButton*>("Button2"), Qt::LeftButton);
        QCOMPARE(catcher.seen().size(), std::size_t(1));
        const SeenBox& box = catcher.seen().front();
        QCOMPARE(box.caption, QStringLiteral("Frametick v1.0 for Canon EOS DSLR"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(box.modal);
        const QStringList lines = box.text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Frametick v1.0 for Canon EOS DSLR"));
        QCOMPARE(lines[1], QStringLiteral("It's a Free Educational Purpose Tool to read your Canon EOS Camera Shutter Count"));
        QVERIFY(lines[3].isEmpty());
        // Covers the lines not spelled out above, the third and the fifth, by comparing the whole
        // text.
        QCOMPARE(box.text, ui::qt::fromAnsi(ui::aboutMessage()));
    }

    void linkShowsTheAddressNotUnderlined() {
        // The address is passed with its size, so the conversion does not depend on a terminating
        // zero.
        QCOMPARE(link()->text(), QString::fromLatin1(ui::webAddress().data(), qsizetype(ui::webAddress().size())));
        QVERIFY(!link()->font().underline());
    }

    void pointerIsAHandOverTheLinkOnly() {
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QTest::mouseMove(window(), at(Place::OnLink));
        QTRY_VERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        // Moving about on the link keeps one hand, not a stack of them.
        QTest::mouseMove(window(), at(Place::OnLink) + QPoint(3, 1));
        // Leaving must bring the stack back to empty. If the second move on the link had pushed
        // another hand, one restore would leave a cursor behind and the check below would time
        // out.
        QTest::mouseMove(window(), at(Place::OnEdit));
        QTRY_COMPARE(QGuiApplication::overrideCursor(), nullptr);
        QTest::mouseMove(window(), at(Place::OnLink));
        QTRY_VERIFY(QGuiApplication::overrideCursor() != nullptr);
        QTest::mouseMove(window(), at(Place::OnGroup));
        QTRY_COMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void releasesThatOpenTheAddress_data() {
        QTest::addColumn<QList<MouseStep>>("steps");
        QTest::addColumn<int>("opens");
        using S = MouseStep;
        const auto L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;
        QTest::newRow("left click") << QList<S>{{true, L, Place::OnLink}, {false, L, Place::OnLink}} << 1;
        QTest::newRow("right click") << QList<S>{{true, R, Place::OnLink}, {false, R, Place::OnLink}} << 1;
        QTest::newRow("middle click") << QList<S>{{true, M, Place::OnLink}, {false, M, Place::OnLink}} << 1;
        // From here on most rows press and release in different places. The left button follows
        // the press: link to group opens, group to link does not. The right button follows the
        // release: group to link opens, link to group does not.
        QTest::newRow("left press on link, release on group")
            << QList<S>{{true, L, Place::OnLink}, {false, L, Place::OnGroup}} << 1;
        QTest::newRow("left press on link, release on a field")
            << QList<S>{{true, L, Place::OnLink}, {false, L, Place::OnEdit}} << 1;
        QTest::newRow("right press on group, release on link")
            << QList<S>{{true, R, Place::OnGroup}, {false, R, Place::OnLink}} << 1;
        QTest::newRow("middle press on a button, release on link")
            << QList<S>{{true, M, Place::OnButton}, {false, M, Place::OnLink}} << 1;
        // A right press on a field opens its context menu, which takes the release.
        QTest::newRow("right press on a field, release on link")
            << QList<S>{{true, R, Place::OnEdit}, {false, R, Place::OnLink}} << 0;
        QTest::newRow("right press on link, release on group")
            << QList<S>{{true, R, Place::OnLink}, {false, R, Place::OnGroup}} << 0;
        QTest::newRow("left press on group, release on link")
            << QList<S>{{true, L, Place::OnGroup}, {false, L, Place::OnLink}} << 0;
        QTest::newRow("left click on group") << QList<S>{{true, L, Place::OnGroup}, {false, L, Place::OnGroup}} << 0;
    }

    void releasesThatOpenTheAddress() {
        QFETCH(QList<MouseStep>, steps);
        QFETCH(int, opens);
        // Made anew for each row, so the count starts at zero.
        UrlCatcher urls;
        for (const auto& step : steps) {
            // The pointer is moved first, as a real mouse would be, so the window sees it arrive
            // before the button changes.
            QTest::mouseMove(window(), at(step.place));
            if (step.press)
                QTest::mousePress(window(), step.button, Qt::NoModifier, at(step.place));
            else
                QTest::mouseRelease(window(), step.button, Qt::NoModifier, at(step.place));
        }
        QCOMPARE(urls.opened.size(), opens);
        // Rows that expect no opening have nothing to compare here.
        for (const auto& url : urls.opened)
            QCOMPARE(url.toString(), QString::fromLatin1(ui::webAddress().data(), qsizetype(ui::webAddress().size())));
    }

    void doubleClickOpensOncePerRelease_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
    }

    void doubleClickOpensOncePerRelease() {
        QFETCH(Qt::MouseButton, button);
        UrlCatcher urls;
        QTest::mouseMove(window(), at(Place::OnLink));
        // Sends press, release, press and release, so a link that opens on release opens twice;
        // one that acted on the double-click event alone would give 1.
        QTest::mouseDClick(window(), button, Qt::NoModifier, at(Place::OnLink));
        QCOMPARE(urls.opened.size(), 2);
    }
};

FRAMETICK_QT_TEST_MAIN(AboutAndLinkTest)
#include "AboutAndLinkTest.moc"
