#pragma once

#include "core/models/topic.h"

#include <QDialog>

#include <memory>

class QPushButton;
class QTextEdit;
class SpeakerPageViewMdl;

// The note editor of a topic, shown as a sheet rising from the bottom of the window: the topic's
// name and theme, the note being edited and "Save", which writes it (SpeakerPageViewMdl::updateNote)
// and closes the sheet once the write has ended. The edited text lives only while the sheet is open.
class SpeakerPageUploadModal : public QDialog {
    Q_OBJECT

public:
    SpeakerPageUploadModal(std::shared_ptr<SpeakerPageViewMdl> model, Topic topic, QWidget *parent);

    QTextEdit *noteEdit() const { return _note; }
    void save();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::shared_ptr<SpeakerPageViewMdl> _model;
    Topic _topic;
    QTextEdit *_note;
    QPushButton *_saveButton;
};
