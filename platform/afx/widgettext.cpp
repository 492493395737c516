/*
 * Reads and writes the text of a widget by trying the known widget kinds in turn and using the
 * matching Qt property. A widget of another kind uses its window title. Multi-line edits are
 * converted on both paths, so callers see CR LF while Qt holds LF.
 */
#include "widgettext.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

namespace {

// The original ends lines with CR LF; Qt's text widgets hold LF.
QString toWindowsLines(QString text)
{
    // Expects text with bare LF, as Qt returns it; an existing CR LF would become CR CR LF.
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString fromWindowsLines(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

}  // namespace

QString widgetText(const QWidget* widget)
{
    if (auto* w = qobject_cast<const QAbstractButton*>(widget))
        return w->text();
    if (auto* w = qobject_cast<const QLineEdit*>(widget))
        return w->text();
    if (auto* w = qobject_cast<const QPlainTextEdit*>(widget))
        return toWindowsLines(w->toPlainText());
    if (auto* w = qobject_cast<const QLabel*>(widget))
        return w->text();
    if (auto* w = qobject_cast<const QGroupBox*>(widget))
        return w->title();
    if (auto* w = qobject_cast<const QComboBox*>(widget))
        return w->currentText();
    // Reached when no cast matched; widget must not be null, since a null pointer also fails every
    // cast and is then dereferenced here.
    return widget->windowTitle();
}

// A combo box takes text only when it is editable. A fixed one falls through to the window title,
// so its selection stays as it is.
void setWidgetText(QWidget* widget, const QString& text)
{
    if (auto* w = qobject_cast<QAbstractButton*>(widget))
        w->setText(text);
    else if (auto* w = qobject_cast<QLineEdit*>(widget))
        w->setText(text);
    else if (auto* w = qobject_cast<QPlainTextEdit*>(widget))
        w->setPlainText(fromWindowsLines(text));
    else if (auto* w = qobject_cast<QLabel*>(widget))
        w->setText(text);
    else if (auto* w = qobject_cast<QGroupBox*>(widget))
        w->setTitle(text);
    else if (auto* w = qobject_cast<QComboBox*>(widget); w && w->isEditable())
        w->setEditText(text);
    else
        widget->setWindowTitle(text);
}
