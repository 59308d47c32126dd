#pragma once

#include <QString>
#include <QUndoCommand>
#include <functional>
#include <utility>

namespace quorva::gui {

// An undo step that replaces a whole record: it holds the record before and after the change,
// and undo and redo both hand one of them to the same setter (normally the protocol client's,
// which stores, sends while connected and notifies). Pushing it on a QUndoStack runs redo at
// once. Steps never merge: every change is its own undo step.
template <typename Record> class RecordCommand : public QUndoCommand {
public:
    using Setter = std::function<void(const Record&)>;

    RecordCommand(const QString& text, Record before, Record after, Setter setter,
                  QUndoCommand* parent = nullptr)
        : QUndoCommand(text, parent), m_before(std::move(before)), m_after(std::move(after)),
          m_setter(std::move(setter))
    {
    }

    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }

    const Record& before() const { return m_before; }
    const Record& after() const { return m_after; }

private:
    void apply(const Record& record) { m_setter(record); }

    Record m_before;
    Record m_after;
    Setter m_setter;
};

} // namespace quorva::gui
