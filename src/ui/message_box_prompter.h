#pragma once

#include <QPointer>
#include <QWidget>

#include "save_load.h"

namespace quorvel::ui {

// The core's questions and messages as modal message boxes without an icon.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent) : parent_(parent) {}
    bool ask_ok_cancel(std::string_view title, std::string_view text) override;
    void tell(std::string_view title, std::string_view text) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace quorvel::ui
