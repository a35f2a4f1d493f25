// Must not compile: a source of the core that includes a Qt header.
#include <QString>
