// Boost.JSON and Boost.URL compiled into the fuzz targets from their headers, so the parsers
// the codecs lean on run under the same sanitizers and coverage as our own code.
#include <boost/json/src.hpp>
#include <boost/url/src.hpp>
