#pragma once
// The window of one class's sheet. The Sheet holds the state; a widget event
// calls one core handler, then refresh() brings the widgets up to date from the
// sheet without raising any handler again.

#include <QMargins>
#include <QWidget>
#include <array>

#include "message_box_prompter.h"
#include "sheet.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel::ui {

class SheetWindow : public QWidget {
    Q_OBJECT
public:
    explicit SheetWindow(ClassId id, QWidget* parent = nullptr);

    const Sheet& sheet() const { return sheet_; }
    ClassId class_id() const { return sheet_.id(); }

    // Makes every widget show what the sheet holds, touching only what differs.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct RowWidgets {
        QLabel* names = nullptr;
        QPushButton* down = nullptr;
        QLineEdit* base = nullptr;
        QPushButton* up = nullptr;
        QLineEdit* gear = nullptr;
        QLabel* mods = nullptr;  // none on row 35
    };

    void build_rows();
    void build_panel();
    template <class Handler>
    void run(Handler&& handler) {
        handler();
        refresh();
    }
    int row_of(QObject* widget) const;
    void press_update();
    QPoint centred_frame_position(const QMargins& frame) const;

    Sheet sheet_;
    std::array<RowWidgets, kRows> rows_{};
    QLabel* label1_ = nullptr;
    QLabel* level_ = nullptr;
    QCheckBox* hc_ = nullptr;
    QCheckBox* maxbless_ = nullptr;
    QLabel* wv_ = nullptr;
    QLabel* arm_ = nullptr;
    QLabel* spd_ = nullptr;
    QLabel* title_ = nullptr;
    QLineEdit* model_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QPushButton* athdown_ = nullptr;
    QLabel* ath_ = nullptr;
    QPushButton* athup_ = nullptr;
    QLabel* label2_ = nullptr;
    MessageBoxPrompter prompter_;
    bool shown_before_ = false;
    // Centred with a guessed frame, waiting for the window manager's own.
    bool awaiting_frame_ = false;
    QMargins guessed_frame_;
};

// The text colour that a gear box shows for the sheet's colour flag.
QColor gear_colour(TextColor c);

}  // namespace quorvel::ui
