/*
 * Hands out the menu's icon and one for each class.
 */
#pragma once

#include <QIcon>

#include "sheet/rules.h"

namespace quorvel::ui {

QIcon menu_icon();
QIcon class_icon(ClassId id);

}  // namespace quorvel::ui
