#pragma once
// The window of one class's sheet. The Sheet holds the state; a widget event
// calls one core handler, then refresh() brings the widgets up to date from the
// sheet without raising any handler again.

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "sheet/sheet.h"
#include "ui/common/sheet_host.h"
#include "ui/sheets/message_box_prompter.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quorvel::ui {

class ExplainWindow;
class PlanWindow;

class SheetWindow : public SheetHost {
    Q_OBJECT
public:
    explicit SheetWindow(ClassId id, QWidget* parent = nullptr);

    const Sheet& sheet() const override { return sheet_; }
    ClassId class_id() const { return sheet_.id(); }

    // Makes every widget show what the sheet holds, touching only what differs.
    void refresh();

    // The row whose box has the focus, if any.
    std::optional<int> focused_row() const;
    // The sheet's explain window, raised, on the row (the summary with none).
    ExplainWindow* open_explain(std::optional<int> row);
    // The sheet's plan window, raised.
    PlanWindow* open_plan(bool from_start);
    void apply_bases(const Sheet& planned) override;
    // Loads the bytes of a character file as Load does, with `file` (when
    // given) in the model box first.
    void load_bytes(const std::string& bytes, const std::optional<std::string>& file);

signals:
    // A code, a link or a file pasted or dropped here: the menu opens it in
    // its class's sheet, which may be another.
    void open_requested(const QString& source);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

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
        emit sheet_changed();
    }
    void show_menu(std::optional<int> row, const QPoint& global, bool by_keyboard);
    void typed_base(int i, const QString& text);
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
    QAction* explain_action_ = nullptr;
    QAction* plan_action_ = nullptr;
    QAction* copy_code_action_ = nullptr;
    QPointer<ExplainWindow> explain_;
    QPointer<PlanWindow> plan_;
    // Which of them were up when the sheet was last hidden.
    bool reopen_explain_ = false;
    bool reopen_plan_ = false;
};

// The text colour that a gear box shows for the sheet's colour flag.
QColor gear_colour(TextColor c);

}  // namespace quorvel::ui
