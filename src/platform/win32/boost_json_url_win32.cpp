// The compiled parts of Boost.JSON and Boost.URL for the Windows build, which has no Boost
// libraries to link: each library's sources, included once in the whole program.
#include <boost/json/src.hpp>
#include <boost/url/src.hpp>
