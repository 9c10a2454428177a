#pragma once
// A plan's answer as the plan window shows it: the verdict in sentences above
// tables of the rows that change, the values before and after, and what each
// target costs on its own; Copy (and Ctrl+C in a table) puts the text
// `quorvel-cli plan` prints on the clipboard.

#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>

#include "answers/plan_report.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quorvel::ui {

// A scroll area sized as its owner wants it, not as its content is: the room
// a list or an answer is to have before it scrolls.
class HintedScrollArea : public QScrollArea {
public:
    using Hint = std::function<QSize(const QScrollArea*)>;
    HintedScrollArea(QWidget* parent, Hint hint) : QScrollArea(parent), hint_(std::move(hint)) {}
    QSize sizeHint() const override { return hint_(this); }

private:
    Hint hint_;
};

class PlanAnswerView : public QWidget {
    Q_OBJECT
public:
    explicit PlanAnswerView(QWidget* parent);

    // The answer's figures and its text; none, a hint of where it will show.
    void show_report(const answers::PlanReport* report, const QString& text);
    const QString& text() const { return text_; }
    void copy() const;
    // The button that copies: the window puts it with the others that use the answer.
    QPushButton* copy_button() const { return copy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* area_;
    QLabel* verdict_;
    QTableWidget* changes_;
    QTableWidget* values_;
    QTableWidget* own_;
    QPushButton* copy_;
    QString text_;
};

}  // namespace quorvel::ui
