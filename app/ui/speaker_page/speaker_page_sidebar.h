#pragma once

#include <QWidget>

#include <memory>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class SpeakerPageViewMdl;

// The search column: the search field (read-only with the operator's own code for anyone but an
// administrator), "Search", a spinner while searching, and one card per speaker found; a tap on a
// card chooses that speaker. The typed text survives every render.
class SpeakerPageSidebar : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 260;

    explicit SpeakerPageSidebar(std::shared_ptr<SpeakerPageViewMdl> model, QWidget *parent = nullptr);

    void render();
    QLineEdit *searchField() const { return _field; }
    QPushButton *searchButton() const { return _search; }

private:
    void _runSearch();

    std::shared_ptr<SpeakerPageViewMdl> _model;
    QLineEdit *_field;
    QPushButton *_search;
    QProgressBar *_spinner;
    QScrollArea *_scroll = nullptr;
    QWidget *_cards = nullptr;
    QVBoxLayout *_layout;
    bool _fieldPrepared = false;
};
