/* The command lines of a model's main page that the model-text suites
 * read and write back: nodes with three-line texts and labels, arcs with
 * bend points and text ends, a box whose page is stored apart, with a port
 * linked to port 11 of that page. */
#ifndef LORVO_TESTS_PROTOCOL_MODEL_LINES_H
#define LORVO_TESTS_PROTOCOL_MODEL_LINES_H

#include <algorithm>
#include <string>
#include <vector>

namespace lorvo_test {

inline const std::vector<std::string> kMainPageLines = {
    "CN(5:Place,1)",
    "CM(4:name,1,1,-12,3:one)",
    "CM(4:name,1,2,2,3:two)",
    "CM(4:name,1,3,3,5:three)",
    "CT(7:comment,1,5:hello)",
    "PO(1,100,50)",
    "CN(5:Trans,2)",
    "CT(4:name,2,2:t1)",
    "PO(2,300,60)",
    "CB(3:Box,3,-2)",
    "CT(4:name,3,3:sub)",
    "PO(-1,3,10,200,120,260)",
    "CP(4:Port,4)",
    "AP(4,3,11)",
    "PO(4,5,205)",
    "CA(3:Arc,5,1,2)",
    "CT(4:name,5,3:arc)",
    "PI(-1,5,150,70,-1)",
    "PI(-1,5,200,90,4)",
    "CA(3:Arc,-2,6,2,,,1,4:name,2)",
    "CA(3:Arc,-2,7,1,4:name,1,3,,)",
};

/* The page of box 3 of those lines: port 11, linked to the box's port 4,
 * and a node with its label and an arc. */
inline const std::vector<std::string> kBoxPageLines = {
    "CP(4:Port,11)",
    "CN(5:Place,12)",
    "CT(4:name,12,5:inner)",
    "PO(12,40,40)",
    "CA(3:Arc,13,11,12)",
};

/* The lines of the model's main page that every writing of it holds. */
inline const std::vector<std::string> kMainPageWritten = {
    "CM(4:name,1,1,-13,3:one)", "CM(4:name,1,2,2,3:two)", "CM(4:name,1,3,3,5:three)",
    "CB(3:Box,3,-2)", "AP(4,3,11)", "PO(-1,3,10,200,120,260)", "PI(-1,5,150,70,-1)",
    "CA(3:Arc,-2,6,2,,,1,4:name,2)", "CA(3:Arc,-2,7,1,4:name,1,3,,)",
};

/* Lines in order, for comparing two writings whose order may differ. */
inline std::vector<std::string> sorted_lines(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace lorvo_test

#endif
