// Sets a button's check without notifications. A button of an exclusive
// group can be unchecked too, as the original allows for radio buttons.
#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QSignalBlocker>

inline void setButtonChecked(QAbstractButton* button, bool checked)
{
    const QSignalBlocker blocker(button);
    QButtonGroup* group = button->group();
    const bool exclusive = group && group->exclusive();
    if (exclusive && !checked)
        group->setExclusive(false);
    button->setChecked(checked);
    if (exclusive && !checked)
        group->setExclusive(true);
}
