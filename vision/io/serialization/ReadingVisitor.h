#pragma once

namespace quorva::io::serialization {

// What every reading visitor (BinaryIn, XmlIn) offers on top of its field operations: a whole
// described record (see RecordDescription.h) read into the caller's record, over the record's
// defaults, or over a given start.
template <typename Visitor> class ReadingVisitor {
public:
    static constexpr bool Reading = true;

    template <typename Record> void readInto(Record& record)
    {
        describe(static_cast<Visitor&>(*this), record);
    }
    template <typename Record> Record read()
    {
        Record record;
        readInto(record);
        return record;
    }
    template <typename Record> Record read(Record start)
    {
        readInto(start);
        return start;
    }

protected:
    ReadingVisitor() = default;
};

} // namespace quorva::io::serialization
