#include "MainForm.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QShortcut>
#include <QStandardPaths>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "Fonts.h"
#include "LabelMouseEvents.h"
#include "QtText.h"
#include "ScreenCursor.h"
#include "camera/FieldTable.h"
#include "camera/AnsiText.h"
#include "ui/AboutMessage.h"
#include "ui/CountTooltip.h"
#include "ui/FormDescription.h"
#include "ui/ShownText.h"

namespace frametick::ui::qt {
namespace {

constexpr std::string_view kConnectButton = "Button1";
constexpr std::string_view kAboutButton = "Button2";
constexpr std::string_view kLinkLabel = "Label10";

// A fixed-size window whose title bar carries only the Close button.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// The local files among what is dragged, as the system names them (UTF-8 on Linux).
std::vector<std::string> localFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return paths;
}

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QKeySequence keysOf(const ui::Shortcut& shortcut) {
    QKeyCombination keys(Qt::ControlModifier, static_cast<Qt::Key>(Qt::Key_A + (shortcut.key - 'A')));
    if (shortcut.shift) keys = QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, keys.key());
    return QKeySequence(keys);
}

// "Photos and raw files (*.jpg *.JPG ...)": both cases, for a dialog that matches
// names case-sensitively.
QString photoFilter() {
    QStringList patterns;
    for (const auto extension : ui::menu_text::kPhotoExtensions) {
        const QString lower = fromUtf8(extension);
        patterns << QStringLiteral("*.") + lower << QStringLiteral("*.") + lower.toUpper();
    }
    return fromUtf8(ui::menu_text::kPhotoTypesName) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QStringLiteral(")");
}

// The user's documents folder, else the home folder.
QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QRect toQRect(const ui::Rect& r) { return {r.left, r.top, r.width, r.height}; }

QString captionOf(const ui::Component& c) {
    return c.captionIsWebAddress ? fromAnsi(ui::webAddress()) : fromAnsi(c.caption);
}

QLabel* makeLabel(const ui::Component& c, QWidget* parent) {
    auto* label = new QLabel(captionOf(c), parent);
    label->setTextFormat(Qt::PlainText);
    label->move(c.rect.left, c.rect.top);
    return label;
}

QLineEdit* makeEdit(const ui::Component& c, QWidget* parent) {
    auto* edit = new QLineEdit(captionOf(c), parent);
    edit->setReadOnly(c.readOnly);
    edit->setGeometry(toQRect(c.rect));
    return edit;
}

QPushButton* makeButton(const ui::Component& c, QWidget* parent) {
    auto* button = new QPushButton(captionOf(c), parent);
    button->setAutoDefault(false);
    button->setGeometry(toQRect(c.rect));
    return button;
}

QGroupBox* makeGroupBox(const ui::Component& c, QWidget* parent) {
    auto* group = new QGroupBox(captionOf(c), parent);
    group->setGeometry(toQRect(c.rect));
    return group;
}

}  // namespace

TForm1::TForm1(CameraBackend& backend, QWidget* parent) : QWidget(parent, kWindowFlags), backend_(backend) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(fromAnsi(ui::kMainWindow.caption));
    setFont(windowFont(ui::kFormFont));
    setFixedSize(ui::kMainWindow.clientWidth, ui::kMainWindow.clientHeight);
    setAcceptDrops(true);
    createComponents();
    createMeaningLine();
    arrangeTabOrder();
    connectEvents();
    createContextMenu();
}

void TForm1::createComponents() {
    for (const auto& c : ui::kComponents) {
        QWidget* parent = c.parent.empty() ? this : component(c.parent);
        if (!parent) throw std::logic_error("component " + std::string(c.name) + " is declared before its parent");

        QWidget* widget = nullptr;
        switch (c.kind) {
            case ui::Kind::Label:
                widget = makeLabel(c, parent);
                break;
            case ui::Kind::Edit: {
                auto* edit = makeEdit(c, parent);
                if (c.field) fields_.at(static_cast<std::size_t>(*c.field)) = edit;
                widget = edit;
                break;
            }
            case ui::Kind::Button:
                widget = makeButton(c, parent);
                break;
            case ui::Kind::GroupBox:
                widget = makeGroupBox(c, parent);
                break;
            case ui::Kind::StatusBar: {
                auto* bar = new QStatusBar(parent);
                bar->setSizeGripEnabled(false);
                bar->setGeometry(toQRect(c.rect));
                bar->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
                statusPanel_ = new QLabel(captionOf(c), bar);
                statusPanel_->setObjectName(QString::fromLatin1(c.name) + QStringLiteral("Panel0"));
                statusPanel_->setTextFormat(Qt::PlainText);
                statusPanel_->setFixedWidth(ui::kMainWindow.statusPanelWidth);
                bar->addWidget(statusPanel_);
                widget = bar;
                break;
            }
        }
        widget->setObjectName(QString::fromLatin1(c.name));
        // Each component carries its font itself: a style sheet gives the children of
        // a styled group the application's font instead of the one they inherit.
        if (c.kind != ui::Kind::StatusBar) widget->setFont(windowFont(*c.font));
        // Labels take the size of their caption in their font; the designed size is
        // what the designed caption took.
        if (c.kind == ui::Kind::Label) widget->adjustSize();
        // Only what has a place in the tab order takes the focus.
        if (c.tabOrder < 0) widget->setFocusPolicy(Qt::NoFocus);
        components_.emplace(c.name, widget);
    }
    if (!statusPanel_ || std::find(fields_.begin(), fields_.end(), nullptr) != fields_.end())
        throw std::logic_error("the window's description lacks the status bar or a field");
    connectButton_ = qobject_cast<QPushButton*>(component(kConnectButton));
}

// Under the fields: a thin bar of the wear and the two lines that say what the count
// means, empty until a reading shows a count. Neither takes the focus.
void TForm1::createMeaningLine() {
    meaningBar_ = new QProgressBar(this);
    meaningBar_->setObjectName(QString::fromLatin1(ui::kMeaningBarName));
    meaningBar_->setGeometry(toQRect(ui::kMeaningBar));
    meaningBar_->setRange(0, static_cast<int>(ui::kBarFull));
    meaningBar_->setValue(0);
    meaningBar_->setTextVisible(false);
    meaningBar_->setFocusPolicy(Qt::NoFocus);
    meaningText_ = new QLabel(this);
    meaningText_->setObjectName(QString::fromLatin1(ui::kMeaningTextName));
    meaningText_->setTextFormat(Qt::PlainText);
    meaningText_->setGeometry(toQRect(ui::kMeaningText));
    meaningText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    meaningText_->setFont(windowFont(ui::kFormFont));
    meaningText_->setFocusPolicy(Qt::NoFocus);
    components_.emplace(ui::kMeaningBarName, meaningBar_);
    components_.emplace(ui::kMeaningTextName, meaningText_);
}

// Tab order within a parent follows each component's designed order; a group's
// components take the group's place in its parent's order.
void TForm1::arrangeTabOrder() {
    std::vector<QWidget*> chain;
    const auto appendChildren = [&](auto&& self, std::string_view parent) -> void {
        std::vector<const ui::Component*> stops;
        for (const auto& c : ui::kComponents)
            if (c.parent == parent && c.tabOrder >= 0) stops.push_back(&c);
        std::stable_sort(stops.begin(), stops.end(), [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
        for (const auto* c : stops) {
            if (c->kind == ui::Kind::GroupBox)
                self(self, c->name);
            else
                chain.push_back(component(c->name));
        }
    };
    appendChildren(appendChildren, "");
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    // The first stop has the focus when the window opens.
    if (!chain.empty()) chain.front()->setFocus();
}

void TForm1::connectEvents() {
    connect(connectButton_, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(qobject_cast<QPushButton*>(component(kAboutButton)), &QPushButton::clicked, this, &TForm1::Button2Click);
    auto* link = new LabelMouseEvents(component(kLinkLabel));
    connect(link, &LabelMouseEvents::mouseUp, this, &TForm1::Label10MouseUp);
    connect(link, &LabelMouseEvents::mouseEnter, this, &TForm1::Label10MouseEnter);
    connect(link, &LabelMouseEvents::mouseLeave, this, &TForm1::Label10MouseLeave);
}

QWidget* TForm1::component(std::string_view name) const {
    const auto found = components_.find(name);
    return found == components_.end() ? nullptr : found->second;
}

// The reading runs inside the click, so each status is painted as it is set.
void TForm1::setStatus(std::string_view text) {
    statusPanel_->setText(fromAnsi(text));
    statusPanel_->repaint();
}

void TForm1::setField(Field field, std::string_view text) {
    QLineEdit* edit = fields_.at(static_cast<std::size_t>(field));
    edit->setText(QString::fromStdU16String(withoutControls(ansiToUtf16(text))));
    // A text longer than the field shows its beginning.
    edit->setCursorPosition(0);
}

// The count field's tooltip, in this one place.
void TForm1::showCountTooltip() {
    fields_.at(static_cast<std::size_t>(kShutterCountField))
        ->setToolTip(fromAnsi(ui::countTooltip(countOrigin_, countWear_)));
}

void TForm1::setConnectEnabled(bool enabled) {
    connectButton_->setEnabled(enabled);
    connectButton_->repaint();
}

void TForm1::setCountOrigin(std::string_view text) {
    countOrigin_.assign(text);
    showCountTooltip();
}

void TForm1::setCountWear(std::string_view text) {
    countWear_.assign(text);
    showCountTooltip();
}

void TForm1::setCountMeaning(const CountMeaning& meaning) {
    meaningBar_->setValue(static_cast<int>(meaning.barFill()));
    meaningText_->setText(fromAnsi(meaning.text()));
}

void TForm1::createContextMenu() {
    component(ui::kGroup)->setToolTip(fromUtf8(ui::menu_text::kGroupTooltip));
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("ContextMenu"));
    static constexpr std::array<std::pair<ui::MenuCommand, void (TForm1::*)()>, 3> kSlots{{
        {ui::MenuCommand::OpenPhotos, &TForm1::OpenPhotosClick},
        {ui::MenuCommand::CopyReading, &TForm1::CopyReadingClick},
        {ui::MenuCommand::SaveReport, &TForm1::SaveReportClick},
    }};
    for (std::size_t i = 0; i < ui::kContextMenu.size(); ++i) {
        const auto& item = ui::kContextMenu[i];
        auto* action = new QAction(fromUtf8(item.caption), this);
        action->setShortcut(keysOf(item.shortcut));
        // Whenever the window has focus, whichever of its components holds it.
        action->setShortcutContext(Qt::WindowShortcut);
        for (const auto& [command, slot] : kSlots)
            if (command == item.command) connect(action, &QAction::triggered, this, slot);
        addAction(action);  // the shortcut works with the menu closed
        menu_->addAction(action);
        actions_[i] = action;
    }
    // Shift+F10 opens the menu from the keyboard, as the menu key does.
    auto* keyboard = new QShortcut(QKeySequence(Qt::ShiftModifier | Qt::Key_F10), this);
    keyboard->setContext(Qt::WindowShortcut);
    connect(keyboard, &QShortcut::activated, this, [this] {
        QWidget* at = focusWidget() ? focusWidget() : this;
        showContextMenu(at->mapToGlobal(at->rect().center()));
    });
    // The fields keep their own menu (a selection's Copy, Select All), with the
    // window's items under it.
    for (QLineEdit* edit : fields_) {
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& at) {
            updateMenu();
            QMenu* menu = edit->createStandardContextMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addSeparator();
            menu->addActions(menu_->actions());
            menu->popup(edit->mapToGlobal(at));
        });
    }
    updateMenu();
}

void TForm1::setSharing(ReadingSharing* sharing) {
    sharing_ = sharing;
    readings_.setSharing(sharing);
    updateMenu();
}

QAction* TForm1::menuAction(ui::MenuCommand command) const {
    for (std::size_t i = 0; i < ui::kContextMenu.size(); ++i)
        if (ui::kContextMenu[i].command == command) return actions_[i];
    return nullptr;
}

// Items that cannot act are shown disabled; nothing shares a reading without sharing.
void TForm1::updateMenu() {
    const ui::MenuState state = sharing_ ? readings_.shown().menuState() : ui::MenuState{};
    for (std::size_t i = 0; i < ui::kContextMenu.size(); ++i)
        actions_[i]->setEnabled(ui::isEnabled(ui::kContextMenu[i], state));
}

void TForm1::showContextMenu(const QPoint& globalPosition) {
    updateMenu();
    menu_->popup(globalPosition);
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    // A mouse's comes on the press on X11: the release opens the menu instead.
    if (event->reason() != QContextMenuEvent::Mouse) showContextMenu(event->globalPos());
}

void TForm1::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) event->accept();
    else QWidget::mousePressEvent(event);
}

// A right button released anywhere on the form but on the link, whose release opens
// the address.
void TForm1::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->globalPosition().toPoint();
    QWidget* link = component(kLinkLabel);
    if (link && link->rect().contains(link->mapFromGlobal(at))) return;
    showContextMenu(at);
}

void TForm1::openFiles(const std::vector<std::string>& paths) {
    readings_.dropFiles(paths);
    updateMenu();
}

void TForm1::OpenPhotosClick() {
    QFileDialog dialog(this, fromUtf8(ui::menu_text::kOpenTitle));
    dialog.setObjectName(QStringLiteral("OpenPhotosDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({photoFilter(), fromUtf8(ui::menu_text::kAllFilesName) + QStringLiteral(" (*)")});
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    dialog.setDirectory(!pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath());
    if (dialog.exec() != QDialog::Accepted) return;
    std::vector<std::string> paths;
    for (const QString& file : dialog.selectedFiles()) paths.push_back(QFile::encodeName(file).toStdString());
    openFiles(paths);
}

void TForm1::CopyReadingClick() {
    updateMenu();
    if (!sharing_ || !menuAction(ui::MenuCommand::CopyReading)->isEnabled()) return;
    QGuiApplication::clipboard()->setText(fromUtf8(sharing_->plainText(readings_.shown())));
    setStatus(ui::menu_text::kReadingCopied);
}

void TForm1::SaveReportClick() {
    updateMenu();
    if (!sharing_ || !menuAction(ui::MenuCommand::SaveReport)->isEnabled()) return;
    const QString proposed = fromUtf8(sharing_->proposedReportName(readings_.shown()));
    QFileDialog dialog(this, fromUtf8(ui::menu_text::kSaveTitle));
    dialog.setObjectName(QStringLiteral("SaveReportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString extension = fromUtf8(ui::menu_text::kReportExtension);
    dialog.setNameFilter(fromUtf8(ui::menu_text::kReportTypeName) + QStringLiteral(" (*.") + extension +
                         QStringLiteral(")"));
    dialog.setDefaultSuffix(extension);
    dialog.setDirectory(documentsFolder());
    dialog.selectFile(QDir(documentsFolder()).filePath(proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    const std::string error = sharing_->saveReport(readings_.shown(), QFile::encodeName(path).toStdString());
    if (!error.empty()) {
        setStatus(utf8ToAnsiReplacing(ui::menu_text::reportNotSaved(error)));
        return;
    }
    const QString name = QFileInfo(path).fileName();
    setStatus(utf8ToAnsiReplacing(ui::menu_text::reportSaved(name.toStdString())));
    QMessageBox question(QMessageBox::Question, windowTitle(), fromUtf8(ui::menu_text::kOpenReportQuestion),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QStringLiteral("OpenReportQuestion"));
    question.setDefaultButton(QMessageBox::Yes);
    if (question.exec() == QMessageBox::Yes) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!localFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const auto paths = localFiles(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    openFiles(paths);
}

void TForm1::Button1Click() {
    readings_.connect(backend_);
    updateMenu();
}

void TForm1::Button2Click() { showMessage(fromAnsi(ui::aboutMessage())); }

// What opening the address answers is not looked at: a failure leaves the window as it was.
void TForm1::Label10MouseUp() {
    QDesktopServices::openUrl(QUrl(fromAnsi(ui::webAddress()), QUrl::StrictMode));
}

void TForm1::Label10MouseEnter() { setScreenCursor(ScreenCursor::HandPoint); }

void TForm1::Label10MouseLeave() { setScreenCursor(ScreenCursor::Default); }

}  // namespace frametick::ui::qt
