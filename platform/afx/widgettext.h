// The text a window shows, whatever kind of widget shows it: the title of a
// top-level window, a button's label, an edit's contents, a combo box's
// selection field.
#pragma once

class QString;
class QWidget;

QString widgetText(const QWidget* widget);
void setWidgetText(QWidget* widget, const QString& text);
