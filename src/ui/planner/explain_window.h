#pragma once
// Why a value of a sheet is what it is, in a window of its own that follows
// the sheet: the command line's explanation of the same build, laid out.

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QListWidget;
class QTreeWidget;

namespace quorvel::ui {

class SheetHost;

inline constexpr const char* kPendingText = "Figures after Update; the sheet shows older ones until you press it.";

// The terms of the row (or of the summary) in a table, then the waste of the
// whole build; Copy gives the same as `quorvel-cli explain`.
class ExplainWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExplainWindow(SheetHost* sheet);
    // Explains the row (the summary with none) and keeps doing so.
    void explain(std::optional<int> row);
    std::optional<int> row() const { return row_; }
    // The command line's text of what the window shows, as Copy gives it.
    QString text() const { return text_; }
    bool pending_shown() const;
    void copy() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Only a window on screen works out the figures again; showing it does.
    void follow();
    void show_figures();

    SheetHost* sheet_;
    std::optional<int> row_;
    QString text_;
    QLabel* pending_ = nullptr;
    QLabel* headline_ = nullptr;
    QTreeWidget* terms_ = nullptr;
    QListWidget* waste_ = nullptr;
};

}  // namespace quorvel::ui
