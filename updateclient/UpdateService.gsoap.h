// Messages of the update web service: the device-manager operations ("mosk") and the update
// service's own operations ("zentu"), SOAP 1.1 document/literal. soapcpp2 generates the client
// bindings from this file at build time.
//
// Not clang-formatted: soapcpp2 reads its directives only as written, "//gsoap" without a space.
// clang-format off

//gsoap mosk schema namespace: urn:kelm:webservice:devicemanager
//gsoap mosk schema form: qualified
//gsoap mosk service name: DeviceManager
//gsoap mosk service style: document
//gsoap mosk service encoding: literal
//gsoap zentu schema namespace: urn:zentu
//gsoap zentu schema form: qualified
//gsoap zentu service style: document
//gsoap zentu service encoding: literal

#import "stlvector.h"
#include <string>

enum mosk__eAccess { SERVICE_READ = 1, SERVICE_WRITE = 2, SERVICE_READ_WRITE = 3, SERVICE_EXCLUSIVE = 7 };

enum zentu__errorCode {
    BRAKSO_SUCCESS = 0,
    BRAKSO_DATABASEERROR = 1,
    BRAKSO_NOTFOUND = 2,
    BRAKSO_TARGETNOTFOUND = 3,
    BRAKSO_ALREADYEXISTS = 4,
    BRAKSO_ACCESSDENIED = 5,
    BRAKSO_DATAERROR = 6,
    BRAKSO_FORMATERROR = 7
};

class mosk__Descriptor {
public:
    int mosk__id;
    std::string mosk__vendor;
    std::string mosk__type;
    std::string mosk__description;
    int mosk__versionMajor;
    int mosk__versionMinor;
    int mosk__maxTimeout;
    std::string mosk__status;
};

class mosk__Credentials {
public:
    std::string mosk__user_id;
    std::string mosk__user_password;
};

class zentu__setVersionInfo2Data {
public:
    int zentu__major;
    int zentu__minor;
    int zentu__patch;
    int zentu__build;
    std::string zentu__link;
    std::string zentu__password;
    std::string zentu__changes;
};

class zentu__setUserPasswordData {
public:
    std::string zentu__own_password;
    std::string zentu__new_password;
};

struct mosk__listResponse { std::vector<mosk__Descriptor> mosk__devices; };
struct mosk__openResponse { int mosk__token; };
struct mosk__openAuthenticatedResponse { int mosk__token; };
struct mosk__keepAliveResponse { };
struct mosk__closeResponse { };

int mosk__list(struct mosk__listResponse &response);
int mosk__open(int mosk__id, enum mosk__eAccess mosk__accessMode, struct mosk__openResponse &response);
int mosk__openAuthenticated(int mosk__id, mosk__Credentials *mosk__credentials,
                            enum mosk__eAccess mosk__accessMode,
                            struct mosk__openAuthenticatedResponse &response);
int mosk__keepAlive(int mosk__token, struct mosk__keepAliveResponse &response);
int mosk__close(int mosk__token, struct mosk__closeResponse &response);

struct zentu__getVersionInfo2Response {
    int zentu__major;
    int zentu__minor;
    int zentu__patch;
    int zentu__build;
    std::string zentu__link;
    std::string zentu__password;
    std::string zentu__changes;
    enum zentu__errorCode zentu__status;
};
struct zentu__setVersionInfoResponse { enum zentu__errorCode zentu__status; };
struct zentu__setUserPasswordResponse { enum zentu__errorCode zentu__status; };

int zentu__getVersionInfo2(int zentu__token, std::string zentu__id,
                           struct zentu__getVersionInfo2Response &response);
int zentu__setVersionInfo2(int zentu__token, std::string zentu__id,
                           zentu__setVersionInfo2Data *zentu__data,
                           struct zentu__setVersionInfoResponse &response);
int zentu__setUserPassword(int zentu__token, std::string zentu__user_id,
                           zentu__setUserPasswordData *zentu__data,
                           struct zentu__setUserPasswordResponse &response);
