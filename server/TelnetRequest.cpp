/*
 * Classifies a request line by whole-string comparisons, and RV lines by the name after their
 * prefix; a line that matches nothing keeps the default kind Unknown.
 */
#include "server/TelnetRequest.h"

namespace quorva::com::server {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

TelnetRequest TelnetRequest::parse(std::string_view line)
{
    TelnetRequest request;
    if (line == "VERSION") {
        request.kind = Kind::Version;
    } else if (line == "IMAGE") {
        request.kind = Kind::Image;
    } else if (line == "RDO \"RPD\"") {
        request.kind = Kind::ResultBlock;
    } else if (line.size() >= 2 && line[0] == 'R' && line[1] == 'V') {
        // substr(3) would throw on a line of two characters, so lines this short get an empty name
        // and end as ValueInvalid.
        const std::string_view name = line.size() > 3 ? line.substr(3) : std::string_view();
        request.name = std::string(name);
        if (name == "Hello") {
            request.kind = Kind::ValueHello;
        } else if (name == "Objects") {
            request.kind = Kind::ValueCount;
        } else if ((name.size() == 2 || name.size() == 3) && name[0] == 'O' && isDigit(name[1]) &&
                   (name.size() == 2 || isDigit(name[2]))) {
            // RV O7 gives 7 and RV O12 gives 1 * 10 + 2 = 12. O0 also lands here, with number 0,
            // which the responder answers as an invalid index.
            request.kind = Kind::ValueObject;
            request.objectNumber = name[1] - '0';
            if (name.size() == 3) {
                request.objectNumber = request.objectNumber * 10 + (name[2] - '0');
            }
        } else {
            request.kind = Kind::ValueInvalid;
        }
    } else if (line == "EXIT" || line == "quit") {
        request.kind = Kind::Exit;
    }
    return request;
}

} // namespace quorva::com::server
