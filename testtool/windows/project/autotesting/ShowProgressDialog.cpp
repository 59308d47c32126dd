// The project's automatic run opens its progress dialog through this member, defined here
// beside the dialog so that the project model does not include its windows.
#include "testtool/project/Project.h"
#include "testtool/windows/project/autotesting/ProgressDialog.h"

namespace tirsel::project {

void Project::showProgressDialog(int recordCount, QWidget* parent)
{
    using tirsel::windows::project::autotesting::ProgressDialog;
    auto* dialog = new ProgressDialog(recordCount, parent);
    connect(this, &Project::processingRecord, dialog, &ProgressDialog::nextRecord,
            Qt::QueuedConnection);
    connect(this, &Project::finishedProcessAllRecords, dialog, &ProgressDialog::close,
            Qt::QueuedConnection);
    connect(dialog, &ProgressDialog::cancelled, this, &Project::cancelProcessAllTestRecords);
    m_run.setProgressDialog(dialog);
    dialog->show();
}

} // namespace tirsel::project
