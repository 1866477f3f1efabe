/* The PostScript generator's resources: the operation templates, the
 * feature, paper and printer-font names, the procedure set copied into
 * every document (one resource after the other from -8191 while they
 * exist), and the patterns that the procedure set prints as grey levels.
 *
 * Templates are string lists; a CR ends a line of output. In the escapes
 * ^R, ^T and ^P the bytes that follow are binary operands: a resource
 * type, its ID and a word (^R 'STR ' -8189 is the job title, 'STR '
 * -16096 the user's name, 'PREC' 103 an optional page set-up string;
 * ^T 'POST' -8158 item 6 the second half of the header comments; ^P 0x0910
 * the application's name). */

resource 'POST' (-8158, "Templates") {
    "%%Page: ? ^i\rLop\r",
    "^i ^i ^i ^i Lfr\r",
    "^i ^i Lxl\r",
    "^f ^f Lcp\r",
    "%!PS-Adobe-3.0\r%%Title: ^RSTR \xE0\x03\x00\x00\r%%Creator: ^P\x09\x10\r%%CreationDate: ^p\r^TPOST\xE0\x22\x00\x06",
    "%%Pages: (atend)\r%%Orientation: ^r\r%%PageBoundingBox: ^i ^i ^i ^i\r%%For: ^RSTR \xC1\x20\x00\x00\r",
    "%%EndProlog\r%%BeginSetup\rLG begin\r",
    "^RPREC\x00\x67\xFF\xFF\r^f ^f ^f ^i ^i ^i ^i ^i ^i ^i ^i ^i ^i ^i ^i\r^f ^f ^f ^f ^f ^f ^f ^f Lsu\r",
    "^(^RSTR \xC1\x20\x00\x00; document: ^RSTR \xE0\x03\x00\x00^)Ljn\r",
    "^i Lmf\r",
    "Lod\r%%EndSetup\r",
    "%%Trailer\rLcd\rend\r%%Pages: ^i 0\r",
    "%%EOF\r^e",
    "^i ^i Lgm\r",
    "^i ^i Lpen\r",
    "(Lnc ^i ^i ^i ^i 6 Lrc)Lkp\r",
    "^i Lgr\r",
    "^i Lsg\r",
    "^i<^h>Lpat\r",
    "^i<^h> ^i<^h> ^i<^h> ^i<^h> ^i<^h>Lcpat\r",
    "^d ^d ^d setrgbcolor\r",
    "^d ^d ^d Lsc\r",
    "^i ^i Llin\r",
    "^i ^i ^i ^i Lth\r",
    "^i ^i ^i ^i Ltc\r",
    "^i ^i Ltp\r",
    "Ltt\r",
    "Lte\r",
    "Lts\r",
    "Ltu\r",
    "^i Ltmode\r",
    "^i Lfs\r",
    "^d Lfz\r",
    "Lbu\r%%BeginFont: ^p\r",
    "/^p ^i ^i ^i ^i ^i ^i ^i ^i ^i ^i\r%%BeginData: ^i hex Lines\rLbitfnt\r^h\r\r^h\r\r^h\r%%EndData\r",
    "Lbn\r%%EndFont\r",
    "Lbu {} mark\r",
    "^i /^p\r",
    "^f /^p /|_____^p ^i Lpsfnt Lbn\r",
    "/|_____^p Lfnt\r",
    "^d Lul\r",
    "(^b)show\r",
    "^f (^b) ^d ^d ^d Lshow\r",
    "^f (^b) ^d ^d Lawshow\r",
    "^d ^d ^d ^d ",
    "^i Lrc\r",
    "^d ^d ^i Lrr\r",
    "^i Lov\r",
    "^i ^i ^i Lar\r",
    "Lpr\r",
    "^i ^i Lpl\r",
    "^i Lep\r",
    "^i ^i  ^i ^i ^i ^i  ^i\r%%BeginData: ^i hex Lines\rLbit\r^h\r%%EndData\r",
    "^i ^i  ^i ^i ^i ^i  ^i\r%%BeginData: ^i hex Lines\rLcbit\r^H\r%%EndData\r",
    "^i Ldh\r",
    "Lrh\r",
    "^i ^i Llw\r",
    "Lpsb\r",
    "Lpse\r",
    "^i ^i Lpx\r",
    "Lpt\r",
    "Lef\r",
    "Leu\r",
    "Lqf\r",
    "%%EndFeature\r",
    "%%BeginFeature: *BitsPerPixel ^r\r",
    "%%BeginFeature: *Smoothing ^r\r",
    "%%BeginFeature: *ManualFeed ^r\r",
    "%%BeginFeature: *PageSize ^r\r",
    "%%BeginFeature: *PageRegion ^r\r",
    "end"
};

resource 'POST' (-8157, "Features") {
    "On\rtrue LPreRenderingEnhance",
    "Off\rfalse LPreRenderingEnhance",
    "On\rtrue LPostRenderingEnhance",
    "Off\rfalse LPostRenderingEnhance",
    "True\rtrue LManualFeed",
    "False\rfalse LManualFeed",
    "Portrait",
    "Landscape"
};

resource 'POST' (-8156, "Papers") {
    "Letter\rLGLetter",
    "Legal\rLGLegal",
    "A4\rLA4",
    "B5\rLB5",
    "",
    "",
    "",
    "Tabloid\rLTabloid",
    "A3\rLA3"
};

resource 'POST' (-8155, "Printer fonts") {
    "Times-Roman",
    "Times-Bold",
    "Times-Italic",
    "Times-BoldItalic",
    "Helvetica",
    "Helvetica-Bold",
    "Helvetica-Oblique",
    "Helvetica-BoldOblique",
    "Courier",
    "Courier-Bold",
    "Courier-Oblique",
    "Courier-BoldOblique",
    "Symbol"
};

/* The procedure set, in eight pieces. */

resource 'POST' (-8191, "Prolog") {
    "%%EndComments",
    "%%BeginProlog",
    "%%BeginResource: procset LorvoLG 1.3 0",
    "/LG 220 dict def",
    "LG begin",
    "/bd {bind def} bind def",
    "/T true def /F false def",
    "/LGmin {2 copy gt {exch} if pop} bd",
    "/LGmax {2 copy lt {exch} if pop} bd",
    "/LGh 0 def /LGv 0 def /LGpw 1 def /LGph 1 def /LGlwf 1 def",
    "/LGsize 12 def /LGfname null def /LGface 0 def /LGul 1 def",
    "/LGts false def /LGsx 1 def /LGsy 1 def /LGrt false def /LGrot false def",
    "/LGtf 0 def /LGta 0 def /LGcv 0 def /LGch 0 def /LGdx 0 def /LGdy 0 def",
    "/LGinv false def /LGpm matrix def /LGk 0.5523 def",
    "/LPreRenderingEnhance {pop} bd /LPostRenderingEnhance {pop} bd /LManualFeed {pop} bd",
    "/LGLetter {} bd /LGLegal {} bd /LA4 {} bd /LB5 {} bd /LTabloid {} bd /LA3 {} bd",
    "/Lsu {/LGf80 exch def /LGw40 exch def pop /LGf40 exch def /LGf10 exch def",
    " /LGfv exch def /LGfh exch def /LGinv exch def",
    " /LGpaper exch def /LGhr exch def /LGvr exch def /LGsc exch def"
};

resource 'POST' (-8190, "Prolog") {
    " /LGPr exch def /LGPb exch def /LGPl exch def /LGPt exch def",
    " /LGpr exch def /LGpb exch def /LGpl exch def /LGpt exch def",
    " /LGport exch def /LGsmooth exch def pop",
    " LGsc 0 le {/LGsc 100 def} if LGhr 0 le {/LGhr 72 def} if LGvr 0 le {/LGvr 72 def} if",
    " /LGkx 72 LGhr div LGsc mul 100 div def /LGky 72 LGvr div LGsc mul 100 div def",
    " /LGW LGPr LGPl sub LGkx mul def /LGH LGPb LGPt sub LGky mul def",
    " /setpagedevice where {pop << /PageSize [LGW LGH] >> setpagedevice} if",
    " LGfh {LGW 0 translate -1 1 scale} if",
    " LGfv {0 LGH translate 1 -1 scale} if",
    " 0 LGH translate LGkx LGky neg scale LGPl neg LGPt neg translate",
    " /LGpm matrix currentmatrix def} bd",
    "/Ljn {pop} bd /Lmf {pop} bd /Lod {} bd /Lcd {} bd",
    "/Lop {gsave LGpm setmatrix",
    " LGinv {gsave 0 setgray clippath fill grestore",
    "  /setcolortransfer where {pop {1 exch sub} dup dup dup setcolortransfer} {{1 exch sub} settransfer} ifelse} if",
    " /LGrt false def /LGrot false def /LGts false def /LGlwf 1 def",
    " 0 setgray 1 setlinewidth 0 setlinecap 0 setlinejoin 10 setmiterlimit} bd",
    "/Lfr {pop pop pop pop} bd",
    "/Lcp {/LGshow exch def pop grestore LGshow {showpage} if} bd"
};

resource 'POST' (-8189, "Prolog") {
    "/Lxl {LGpm setmatrix neg exch neg translate} bd",
    "/Lgm {/LGh exch def /LGv exch def} bd",
    "/LGlw {LGpw LGph add 2 div LGlwf mul setlinewidth} bd",
    "/Lpen {/LGpw exch def /LGph exch def LGlw} bd",
    "/Llw {2 copy 0 eq exch 0 eq or {pop pop} {div LGlwf mul /LGlwf exch def LGlw} ifelse} bd",
    "/Lnc {newpath} bd",
    "/Lkp {initclip cvx exec} bd",
    "/Lgr {64 div setgray} bd",
    "/Lsg {64 div setgray} bd",
    "/Lpat {/LGps exch def /LGlev exch def",
    " /makepattern where {pop",
    "  << /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 8 8] /XStep 8 /YStep 8 /LGbits LGps",
    "     /PaintProc {begin 1 setgray 0 0 8 8 rectfill 0 setgray 8 8 true [1 0 0 1 0 0] LGbits imagemask end} >>",
    "  matrix makepattern setpattern} {LGlev 64 div setgray} ifelse} bd",
    "/Lcpat {10 {pop} repeat} bd",
    "/Lsc {setrgbcolor} bd",
    "/LGset4 {/LGr exch def /LGb exch def /LGl exch def /LGt exch def} bd",
    "/LGstroke {2 setlinecap stroke 0 setlinecap} bd",
    "/LGdo {LGvb 0 eq {stroke} {LGvb 6 eq {clip newpath} {LGvb 3 eq {newpath} {fill} ifelse} ifelse} ifelse} bd"
};

resource 'POST' (-8188, "Prolog") {
    "/Lrc {/LGvb exch def LGset4 newpath LGl LGt moveto LGr LGt lineto LGr LGb lineto LGl LGb lineto closepath LGdo} bd",
    "/LGrrp {newpath",
    " LGl LGrx add LGt moveto",
    " LGr LGrx sub LGt lineto",
    " LGr LGrx sub LGrx LGk mul add LGt LGr LGt LGry add LGry LGk mul sub LGr LGt LGry add curveto",
    " LGr LGb LGry sub lineto",
    " LGr LGb LGry sub LGry LGk mul add LGr LGrx sub LGrx LGk mul add LGb LGr LGrx sub LGb curveto",
    " LGl LGrx add LGb lineto",
    " LGl LGrx add LGrx LGk mul sub LGb LGl LGb LGry sub LGry LGk mul add LGl LGb LGry sub curveto",
    " LGl LGt LGry add lineto",
    " LGl LGt LGry add LGry LGk mul sub LGl LGrx add LGrx LGk mul sub LGt LGl LGrx add LGt curveto",
    " closepath} bd",
    "/LGempty {LGr LGl sub 0 le LGb LGt sub 0 le or} bd",
    "/Lrr {/LGvb exch def 2 div /LGry exch def 2 div /LGrx exch def LGset4",
    " LGempty {LGvb 0 eq {LGr LGl sub 0 ge LGb LGt sub 0 ge and {newpath LGl LGt moveto LGr LGb lineto LGstroke} if} if}",
    " {/LGrx LGrx LGr LGl sub 2 div LGmin 0 LGmax def /LGry LGry LGb LGt sub 2 div LGmin 0 LGmax def LGrrp LGdo} ifelse} bd",
    "/Lov {/LGvb exch def LGset4",
    " LGempty {LGvb 0 eq {LGr LGl sub 0 ge LGb LGt sub 0 ge and {newpath LGl LGt moveto LGr LGb lineto LGstroke} if} if}",
    " {/LGrx LGr LGl sub 2 div def /LGry LGb LGt sub 2 div def LGrrp LGdo} ifelse} bd"
};

resource 'POST' (-8187, "Prolog") {
    "/Lar {/LGvb exch def /LGa2 exch def /LGa1 exch def LGset4",
    " LGempty not {newpath matrix currentmatrix",
    "  LGl LGr add 2 div LGt LGb add 2 div translate LGr LGl sub 2 div LGb LGt sub 2 div scale",
    "  LGvb 0 ne {0 0 moveto} if 0 0 1 LGa1 LGa2 arc LGvb 0 ne {closepath} if",
    "  setmatrix LGdo} if} bd",
    "/Lpr {mark} bd",
    "/Lpl {} bd",
    "/LGbuild {counttomark dup /LGn exch def copy LGn array astore /LGpa exch def newpath",
    " 0 2 LGn 2 sub {/LGi exch def LGpa LGi 1 add get LGdx add LGpa LGi get LGdy add",
    "  LGi 0 eq {moveto} {lineto} ifelse} for} bd",
    "/Lep {/LGvb exch def LGvb 0 eq {/LGdx LGpw 2 div def /LGdy LGph 2 div def} {/LGdx 0 def /LGdy 0 def} ifelse",
    " LGbuild cleartomark LGvb 0 eq {LGstroke} {LGdo} ifelse} bd",
    "/Llin {/LGnh exch def /LGnv exch def newpath",
    " LGh LGpw 2 div add LGv LGph 2 div add moveto LGnh LGpw 2 div add LGnv LGph 2 div add lineto LGstroke",
    " /LGh LGnh def /LGv LGnv def} bd",
    "/Lpt {mark LGv LGh} bd",
    "/LGhasmark {{counttomark pop} stopped not} bd",
    "/Lqf {LGhasmark {/LGdx 0 def /LGdy 0 def LGbuild gsave fill grestore newpath} if} bd",
    "/Lef {LGhasmark {/LGdx LGpw 2 div def /LGdy LGph 2 div def LGbuild cleartomark} {newpath} ifelse} bd"
};

resource 'POST' (-8186, "Prolog") {
    "/Leu {LGstroke} bd",
    "/Ldh {array astore /LGda exch def pop pop /LGdof exch def",
    " 0 LGda {abs add} forall 0 le {[] 0 setdash} {[LGda {abs} forall] LGdof setdash} ifelse} bd",
    "/Lrh {[] 0 setdash} bd",
    "/Lpsb {gsave} bd /Lpse {grestore} bd",
    "/Ltc {65536 div exch add /LGch exch def 65536 div exch add /LGcv exch def} bd",
    "/LGflip {dup 1 eq {-1 1 scale} if 2 eq {1 -1 scale} if} bd",
    "/LGturn {gsave LGh LGch add LGv LGcv add 2 copy translate 3 -1 roll rotate 3 -1 roll LGflip",
    " neg exch neg exch translate} bd",
    "/Lpx {LGrot {grestore} if LGturn /LGrot true def} bd",
    "/Lte {LGrot {grestore /LGrot false def} if} bd",
    "/Ltp {/LGta exch def /LGtf exch def} bd",
    "/Ltt {LGrt {grestore} if LGtf LGta LGturn /LGrt true def} bd",
    "/Lth {/LGnh exch def /LGnv exch def /LGdh exch def /LGdv exch def",
    " LGdh 0 eq LGdv 0 eq or {/LGsx 1 def /LGsy 1 def} {/LGsx LGnh LGdh div def /LGsy LGnv LGdv div def} ifelse",
    " /LGts true def} bd",
    "/Lts {/LGts true def} bd",
    "/Ltu {LGrt {grestore /LGrt false def} if /LGts false def} bd",
    "/Ltmode {pop} bd"
};

resource 'POST' (-8185, "Prolog") {
    "/Lfs {/LGface exch def} bd",
    "/Lfnt {dup /LGfname exch def findfont [LGsize 0 0 LGsize neg 0 0] makefont setfont} bd",
    "/Lfz {/LGsize exch def LGfname null ne {LGfname Lfnt} if} bd",
    "/Lul {/LGul exch def} bd",
    "/Lbu {} bd /Lbn {} bd",
    "/Lpsfnt {pop /LGnn exch def /LGbn exch def /LGre exch def",
    " counttomark 2 idiv /LGne exch def",
    " LGbn findfont dup length 1 add dict begin {1 index /FID ne {def} {pop pop} ifelse} forall",
    " LGre {/Encoding Encoding 256 array copy def LGne {Encoding 3 1 roll put} repeat} if",
    " currentdict end LGnn exch definefont pop cleartomark pop} bd",
    "/LGrshow /show load def",
    "/LGuline {LGface 4 and 0 ne {gsave newpath LGx0 LGy0 LGul 2 mul add moveto LGw 0 rlineto",
    " LGul setlinewidth 0 setlinecap stroke grestore} if} bd",
    "/LGtshow {/LGbold exch def dup stringwidth pop /LGw exch def currentpoint /LGy0 exch def /LGx0 exch def",
    " LGbold {gsave dup LGrshow grestore gsave LGsize 24 div 0 rmoveto dup LGrshow grestore} if",
    " LGrshow LGuline} bd",
    "/LGscaled {LGts {gsave currentpoint translate LGsx LGsy scale 0 0 moveto exec grestore} {exec} ifelse} bd",
    "/show {LGh LGv moveto {false LGtshow} LGscaled} bd",
    "/Lshow {pop pop /LGtw exch def /LGtx exch def /LGbold2 exch def LGh LGv moveto"
};

resource 'POST' (-8184, "Prolog") {
    " {LGtx stringwidth pop dup 0 gt {LGtw exch div} {pop 1} ifelse /LGfx exch def",
    "  gsave currentpoint translate LGfx 1 scale 0 0 moveto LGtx LGbold2 LGtshow grestore} LGscaled} bd",
    "/Lawshow {/LGcx exch def /LGsp exch def /LGtx exch def /LGbold2 exch def LGh LGv moveto",
    " {LGsp 0 32 LGcx 0 LGtx awidthshow",
    "  LGbold2 {LGh LGsize 24 div add LGv moveto LGsp 0 32 LGcx 0 LGtx awidthshow} if} LGscaled} bd",
    "/LGimage {/LGrb exch def LGset4 /LGih exch def /LGiw exch def",
    " gsave LGl LGt translate LGr LGl sub LGb LGt sub scale} bd",
    "/Lbit {LGimage /LGrow LGrb string def /DeviceGray setcolorspace",
    " << /ImageType 1 /Width LGiw /Height LGih /BitsPerComponent 1 /Decode [1 0]",
    "    /ImageMatrix [LGiw 0 0 LGih 0 0] /DataSource {currentfile LGrow readhexstring pop} >> image grestore} bd",
    "/Lcbit {LGimage /LGrow LGiw 3 mul string def /DeviceRGB setcolorspace",
    " << /ImageType 1 /Width LGiw /Height LGih /BitsPerComponent 8 /Decode [0 1 0 1 0 1]",
    "    /ImageMatrix [LGiw 0 0 LGih 0 0] /DataSource {currentfile LGrow readhexstring pop} >> image grestore} bd",
    "end",
    "%%EndResource"
};

/* The patterns printed as grey levels: white, the three greys of
 * QuickDraw, black, and the other even greys of the standard pattern list. */
resource 'PAT#' (-8191) {
    word 8,
    hex "00 00 00 00 00 00 00 00",  /* white */
    hex "88 22 88 22 88 22 88 22",  /* light grey */
    hex "AA 55 AA 55 AA 55 AA 55",  /* grey */
    hex "DD 77 DD 77 DD 77 DD 77",  /* dark grey */
    hex "FF FF FF FF FF FF FF FF",  /* black */
    hex "88 00 22 00 88 00 22 00",  /* sparse grey */
    hex "80 00 08 00 80 00 08 00",  /* sparser grey */
    hex "77 DD 77 DD 77 DD 77 DD"   /* dark grey, shifted */
};
