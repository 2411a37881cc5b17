#pragma once

#include "core/models/topic.h"
#include "ui/base_view/base_view.h"
#include "upload_dialog_view_mdl.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The upload of one file, in a modal dialog that cannot be closed while the upload runs (no
// button, Escape and the window's close do nothing): the progress, then the result; the hint
// picture, or after a failure the error, when the event has a hint; "Close" and "Review".
class UploadDialog : public QDialog {
    Q_OBJECT

public:
    UploadDialog(Topic topic, QString filePath, QWidget *parent = nullptr, std::shared_ptr<UploadDialogViewMdl> model = {});

    UploadDialogViewMdl &model() const;
    std::shared_ptr<UploadDialogViewMdl> modelPtr() const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    class View;
    View *_view;
};
