#pragma once

#include "nv_config/nv_config_view_mdl.h"
#include "ui/base_view/base_view.h"

class QLabel;
class QLineEdit;
class QPushButton;
class LoadingProgressWave;

// The event-ID entry: a labelled text field and the "confirm" button, the failure in red under
// them, and a centred progress indicator in their place while the event ID is checked.
class NvConfig : public BaseView<NvConfigViewMdl> {
    Q_OBJECT

public:
    explicit NvConfig(QWidget *parent = nullptr, std::shared_ptr<NvConfigViewMdl> model = {});

    QLineEdit *field() const { return _field; }
    QPushButton *button() const { return _button; }
    QLabel *messageLabel() const { return _message; }
    QWidget *form() const { return _form; }
    LoadingProgressWave *progress() const { return _progress; }

protected:
    void render() override;

private:
    void _confirm();

    QWidget *_form;
    QLabel *_label;
    QLineEdit *_field;
    QPushButton *_button;
    QLabel *_message;
    LoadingProgressWave *_progress;
};
