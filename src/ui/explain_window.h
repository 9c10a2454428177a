#pragma once
// Why a value of a sheet is what it is, in a window of its own that follows
// the sheet. The text is the command line's explanation of the same build.

#include <QWidget>
#include <optional>
#include <string>

#include "sheet/sheet.h"

class QLabel;
class QPlainTextEdit;

namespace quorvel::ui {

class SheetWindow;

struct ExplainText {
    std::string text;
    // The boxes hold texts that Update has not taken in: the text explains
    // the sheet as Update would leave it.
    bool pending = false;
};
// A row's terms (or, with none, the summary's), then the waste of the build.
ExplainText explain_text(const Sheet& sheet, std::optional<int> row);

inline constexpr const char* kPendingText = "Figures after Update; the sheet shows older ones until you press it.";

class ExplainWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExplainWindow(SheetWindow* sheet);
    // Explains the row (the summary with none) and keeps doing so.
    void explain(std::optional<int> row);
    std::optional<int> row() const { return row_; }
    QString text() const;
    bool pending_shown() const;

private:
    // Only a window on screen works out the figures again; showing it does.
    void follow();
    void show_figures();

    SheetWindow* sheet_;
    std::optional<int> row_;
    QLabel* pending_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
};

}  // namespace quorvel::ui
