#pragma once
// The program's one window, built from the toolkit-neutral description. It only
// shows: Connect hands it to the reading, which writes the fields and the status.

#include <QWidget>
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "camera/CameraBackend.h"
#include "ui/ContextMenu.h"
#include "ui/ReadingSharing.h"
#include "ui/WindowReadings.h"
#include "ui/WindowView.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace frametick::ui::qt {

class TForm1 : public QWidget, public WindowView {
    Q_OBJECT
public:
    // The backend outlives the window.
    explicit TForm1(CameraBackend& backend, QWidget* parent = nullptr);

    // A component by its name ("Edit1", "StatusBar1"); nullptr for an unknown name.
    QWidget* component(std::string_view name) const;
    // What Connect and dropped files do, for the program to hook its history into.
    WindowReadings& readings() { return readings_; }
    // The status bar's first panel.
    QLabel* statusPanel() const { return statusPanel_; }

    void setStatus(std::string_view text) override;
    void setField(Field field, std::string_view text) override;
    void setConnectEnabled(bool enabled) override;
    void setCountOrigin(std::string_view text) override;
    void setCountWear(std::string_view text) override;
    void setCountMeaning(const CountMeaning& meaning) override;

    // Files named at start (the command line, a file manager's "Open With"), as UTF-8
    // paths: read as a drop of them would be.
    void openFiles(const std::vector<std::string>& paths);

    // What Copy Reading and Save Report make of a reading; without it (a build without
    // the history) both stay disabled. Outlives the window.
    void setSharing(ReadingSharing* sharing);
    // The context menu's action for an item, its enabled state kept current.
    QAction* menuAction(MenuCommand command) const;
    // The context menu as it opens, at a point on the screen.
    void showContextMenu(const QPoint& globalPosition);

public slots:
    void OpenPhotosClick();
    void CopyReadingClick();
    void SaveReportClick();
    void Button1Click();
    void Button2Click();
    void Label10MouseUp();
    void Label10MouseEnter();
    void Label10MouseLeave();

protected:
    // Files dropped on the window go to the reading; anything else is refused.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The menu key opens the menu; a right button opens it as it is released, so that
    // the link's release (which opens the address) stays as it was.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void createComponents();
    void createMeaningLine();
    void arrangeTabOrder();
    void connectEvents();
    void showCountTooltip();
    void createContextMenu();
    void updateMenu();

    CameraBackend& backend_;
    std::map<std::string_view, QWidget*> components_;
    std::array<QLineEdit*, kFieldCount> fields_{};
    QLabel* statusPanel_ = nullptr;
    QPushButton* connectButton_ = nullptr;
    QProgressBar* meaningBar_ = nullptr;
    QLabel* meaningText_ = nullptr;
    WindowReadings readings_{*this};
    std::string countOrigin_;
    std::string countWear_;
    ReadingSharing* sharing_ = nullptr;
    QMenu* menu_ = nullptr;
    std::array<QAction*, kContextMenu.size()> actions_{};
};

}  // namespace frametick::ui::qt
