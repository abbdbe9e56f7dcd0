#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

// One line of the theme picker's list, as QML takes it from ViewRules::themeList: a
// collection title or a row of cards.
class ThemeListLine {
    Q_GADGET
    QML_VALUE_TYPE(themeListLine)

    // The collection's title; empty for a row of cards.
    Q_PROPERTY(QString title MEMBER title)
    // The cards' themes (theme values), from the left; empty for a title.
    Q_PROPERTY(QVariantList themes MEMBER themes)
    // The space to leave above the line.
    Q_PROPERTY(double gapAbove MEMBER gapAbove)

public:
    QString title;
    QVariantList themes;
    double gapAbove = 0;

    bool operator==(const ThemeListLine&) const = default;
};

// The picker's lines, from the top, as one typed list in QML.
struct ThemeListLines {
    Q_GADGET
    QML_FOREIGN(QList<ThemeListLine>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(ThemeListLine)
};
