#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <themes/OstrelTheme.h>

// A themes document: every theme in display order and the id of the one to start with.
struct ThemeFile {
    QString defaultID; // the document's "default" key
    QList<OstrelTheme> themes;

    bool operator==(const ThemeFile&) const = default;

    // Strict: one missing, null or mistyped required value anywhere rejects the whole
    // document, so a half-valid file never shows a partial list. Unknown keys are ignored.
    static std::optional<ThemeFile> decode(const QByteArray& json);
};
