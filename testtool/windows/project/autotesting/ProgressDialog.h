#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tirsel::windows::project::autotesting {

// The automatic run's progress: names the record being processed, counts the records and
// cancels the run. Application-modal and deleted when closed; every close (button, window
// control, end of the run) emits cancelled().
class ProgressDialog : public QDialog {
    Q_OBJECT

public:
    ProgressDialog(int recordCount, QWidget* parent = nullptr);

    QProgressBar* bar() const { return m_bar; }
    QLabel* label() const { return m_label; }
    QPushButton* cancelButton() const { return m_button; }

signals:
    void cancelled();

public slots:
    // The run is about to process the named record: bar and text move to the next position.
    void nextRecord(const QString& name);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    int m_count;
    int m_position = 1;
    QProgressBar* m_bar;
    QLabel* m_label;
    QPushButton* m_button;
};

} // namespace tirsel::windows::project::autotesting
