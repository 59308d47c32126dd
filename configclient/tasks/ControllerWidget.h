#pragma once

#include <QWidget>

// Base of the task controllers shown in the tasks dock.
class ControllerWidget : public QWidget {
    Q_OBJECT

public:
    explicit ControllerWidget(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(150, 50); }
};
