/*
 * Passes the parent on to QWidget and adds nothing else.
 */
#include "configclient/tasks/ControllerWidget.h"

ControllerWidget::ControllerWidget(QWidget* parent) : QWidget(parent) {}
