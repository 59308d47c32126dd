#include "testtool/windows/project/autotesting/ProgressDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "testtool/Actions.h"

namespace tirsel::windows::project::autotesting {

ProgressDialog::ProgressDialog(int recordCount, QWidget* parent)
    : QDialog(parent), m_count(recordCount), m_bar(new QProgressBar(this)),
      m_label(new QLabel(this)), m_button(new QPushButton(tr("Cancel"), this))
{
    setWindowTitle(tr("Progress"));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    m_bar->setRange(1, recordCount < 1 ? 1 : recordCount);
    m_bar->setValue(1);
    // Record names come from image file names: shown as they are.
    m_label->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_label);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    connect(m_button, &QPushButton::clicked, this, &ProgressDialog::close);
    // The dialog keeps the user from the main window while the run goes on; quitting (Ctrl+Q)
    // still works from here, and ends the run first.
    if (tirsel::Actions::exists()) {
        addAction(tirsel::Actions::singleton().exitAction);
    }
}

void ProgressDialog::nextRecord(const QString& name)
{
    m_bar->setValue(m_position);
    // One arg call: a "%2" in the record's name stays as it is.
    m_label->setText(tr("Processing test record '%1' (%2/%3)...")
                         .arg(name, QString::number(m_position), QString::number(m_count)));
    ++m_position;
}

void ProgressDialog::closeEvent(QCloseEvent* event)
{
    emit cancelled();
    event->accept();
}

} // namespace tirsel::windows::project::autotesting
