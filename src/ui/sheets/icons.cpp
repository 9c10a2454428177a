#include "ui/sheets/icons.h"

// The icons live in a static library; without this call the linker may drop them.
static void init_icon_resources() { Q_INIT_RESOURCE(icons); }

namespace quorvel::ui {
namespace {

QIcon icon_named(const QString& name) {
    static const bool initialised = (init_icon_resources(), true);
    (void)initialised;
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/%1-16.png").arg(name), QSize(16, 16));
    icon.addFile(QStringLiteral(":/icons/%1-32.png").arg(name), QSize(32, 32));
    return icon;
}

}  // namespace

QIcon menu_icon() { return icon_named(QStringLiteral("menu")); }

QIcon class_icon(ClassId id) {
    const std::string_view tag = class_rules(id).tag;
    return icon_named(QString::fromLatin1(tag.data(), static_cast<qsizetype>(tag.size())));
}

}  // namespace quorvel::ui
