#pragma once
// Requests to end the program (SIGTERM, SIGINT, SIGHUP) as a Qt signal from the event loop:
// a handler may do almost nothing safely, so it only writes a byte that the loop reads. A
// program whose loop has not ended it 2 s after the first request ends without writing.

#include <QObject>

class QSocketNotifier;

namespace tavrin::ui {

class TerminationRequests : public QObject {
    Q_OBJECT
  public:
    // Takes the three signals over; one object per process.
    explicit TerminationRequests(QObject* parent = nullptr);
    // Gives the signals back to their default actions.
    ~TerminationRequests() override;

  signals:
    void requested();

  private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tavrin::ui
