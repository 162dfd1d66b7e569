#!/usr/bin/env bash
# Writes the seed inputs. Code page 932 bytes are spelled out in hex, as Windows writes them.
set -euo pipefail
cd "$(dirname "$0")"
rm -rf find roundtrip scan
mkdir find roundtrip scan

# find: one byte giving the key's length (plus 0x80: across the reader's buffer edge), the key
# in UTF-8 (and, after 0xFF bytes, the saved record's other fields), then data.csv.
seed() { printf "$2" >"find/$1"; }
yamada='\x8e\x52\x93\x63\x91\xbe\x98\x59'  # 山田太郎
tokyo='\x93\x8c\x8b\x9e\x93\x73\x90\xe7\x91\xe3\x93\x63\x8b\xe6'  # 東京都千代田区
osaka='\x91\xe5\x8d\xe3\x8e\x73\r\n\x96\x6b\x8b\xe6'  # 大阪市 CR LF 北区

seed same-name-last-wins '\x0c山田太郎"'$yamada'","100-0001","03-0000-0000","'$tokyo'"\r\n"\x8d\xb2\x93\xa1","","",""\r\n"'$yamada'","530-0001","06-1111-2222","'$osaka'1,2"\r\n'
seed two-forms-of-kou '\x03纊"\xed\x40","1","",""\r\n"\xfa\x5c","2","",""\r\n'
seed two-forms-of-roman-one '\x03Ⅰ"\xfa\x4a","","","\x87\x54"\r\n'
seed wave-dash-key '\x03〜"\x81\x60","","",""\r\n'
seed cut-off-tail '\x0c山田太郎"'$yamada'","1","2","3"\r\n"'$yamada'","12'
seed cut-off-after-quote '\x01a"a","","",""\r\n"a","","","'
seed no-final-line-end '\x01b"b","1","2","3"'
seed invalid-bytes '\x01c"c","\x80\xa0\xfd\xff","\x81","\x81\x7f\xfc"\r\n'
seed damage-then-records '\x01d,d"\r\nabc,"x\r\n"d","only two"\r\n"d","1","2","'$osaka'"\r\n'
seed bare-fields '\x01e"e", "x" ,y,"z"\r\n"e","1","2","3"\r\n'
seed empty-key-empty-name '\x00"","","",""\r\n'
seed empty-file '\x01x'
seed edge-same-name-last-wins '\x8c山田太郎"'$yamada'","1","","'$osaka'"\r\n"'$yamada'","2","","'$tokyo'"\r\n'
seed edge-damage-then-record '\x81g"g","cut\r\nx"y\r\n"g","1","2","'$osaka'"\r\n'
seed blank-lines-between-records '\x01f\r\n"f","1","",""\r\n\r\n"f","2","",""\r\n'
titles='\x96\xbc\x91\x4f,\x97\x58\x95\xd6\x94\xd4\x8d\x86,\x93\x64\x98\x62\x94\xd4\x8d\x86,\x8f\x5a\x8f\x8a'  # 名前,郵便番号,電話番号,住所
seed spreadsheet-lf-rows '\x06山田'$titles'\n'$yamada',530-0001,06-1111-2222,"'$osaka'\n1,2"\n\x8d\xb2\x93\xa1,,,\n'
seed spreadsheet-crlf-rows '\x06名前'$titles'\r\n'$yamada',530-0001,06-1111-2222,"\x91\xe5\x8d\xe3\n1,2"\r\n'
seed spreadsheet-all-quoted '\x01a"a","1","2",\n"b",,,"x"\n"a",,"3",'
seed quoted-quotes '\x02q""q""",,"""","a ""b""\nc"\n'
seed short-and-long-rows '\x01c\na,1\nb,1,2,3,,\n\nc,1,2\n'
seed cut-then-name '\x03Key"a","b","c","cut'
seed cut-name-then-commas '\x10,\xff,\xff,\xff\r\nStreet 1"y'
seed cut-after-line-then-empty-name '\x06\xff\xff\xff\r\nx"a","b","c","x\r\n'
seed line-begins-with-quote-comma '\x01b"b","","","x\n",""\r\n"b","1","",""\n'
seed line-break-in-saved-name '\x05\r\nKey"a","b","c","cut'
seed utf8-mark '\x01a\xef\xbb\xbfa,1,2,3\r\n'
seed quote-all-empty-columns '\x01a"a","1","2","3",""\r\n"b","","","","",""\n"a","2","",,""'
seed memo-column '\x01m"m","1","","","call, ""after 6""\nweekdays"\r\nm,2,,,memo,x\n'
seed memo-cut-then-comma-name '\x02,a"a","","","","memo\n'

# roundtrip: fields separated by 0xFF, four to a record.
rt() { printf "$2" >"roundtrip/$1"; }
rt multi-line-address '山田太郎\xff123-4567\xff03-1234-5678\xff東京都千代田区\r\n丸の内1,2\r\n'
rt look-alikes '〜−‖—\xff¢£¬\xff¥‾\xff纊Ⅰ\xff～－∥―\xff2\xff\xff'
rt refused-then-saved '𠮷田\xff\xff\xff\xffa"b\xff\xff\xff\xff\xc0\x80\xff\xff\xff\xff佐藤\xff\xff\xff大阪'
rt same-name-twice 'x\xff1\xff\xff\xffy\xff\xff\xff\xffx\xff2\xff\xff\r\n'
rt empty-record '\xff\xff\xff'
rt line-breaks-outside-the-address 'a\r\nb\xff\xff\xff\xffc\xff1\n\xff\xff\xffd\xff\xff\r\xff'
rt lf-address 'a\xff\xff\xffx\ny\n\xffb\xff\xff\xff\n'

# scan: one byte giving the key's length (plus 0x80: the search's own buffer, across its end),
# one byte giving a small buffer's size less one, the key as stored, then data.csv. Runs of
# whole records longer than a block, so that the vector path has something to walk.
sc() { printf "$2" >"scan/$1"; }
run='"a","100-0001","03-0000-0000","x,y"\r\n"b","","","'$tokyo'"\r\n"a","2","","'$osaka'"\r\n'
sc regular-run '\x01\x3fa'$run$run$run
sc regular-run-long-buffer '\x01\xffa'$run$run$run
sc quote-in-a-field '\x01\x40a'$run'"a","x"y","",""\r\n'$run
sc two-field-record '\x01\x1fa'$run'"a","1"\r\n'$run
sc empty-lines '\x01\x10a'$run'\r\n\r\n'$run
sc alternate-forms '\x02\x30\xed\x40'$run'"\xfa\x5c","k","",""\r\n'$run
sc alternate-second-character '\x03\x30a\xed\x40'$run'"a\xfa\x5c","k","",""\r\n'$run
sc key-of-separators '\x83\x00",""\r\n'
sc field-closed-after-line-break '\x01\x30a'$run'"a","x\n","",""\r\n"a","next","",""\r\n'$run
sc doubled-quotes-and-bare-fields '\x01\x30a'$run'"a","x""y",3,\r\na,bare,,\n'$run
sc lf-rows '\x01\x30a'$run'"a","lf","",""\n"a","lf2","",""\n'$run
sc utf8-mark '\x01\x10a\xef\xbb\xbf'$run
sc empty-key '\x00\x20'$run'"","e","",""\r\n'$run
sc edge '\x81\x00a'$run$run
sc quote-all-empty-columns '\x01\x30a'$run'"a","q","","",""\r\n"b","","","","",""\n'$run
sc memo-column '\x01\x20a'$run'"a","m","","","memo, ""x""\nmore",x\r\n'$run
# The shapes a spreadsheet saves, and names a buffer ends inside.
sheet='a,100-0001,03-0000-0000,"x,y"\nb,,,'$tokyo'\nc,2,,"'$osaka'"\n'
sc sheet-bare-lf-rows '\x01\x30a'$sheet$sheet'a,1,,\n'$sheet
sc sheet-doubled-quotes '\x01\x30a'$sheet'a,"say ""hi""",,"a ""b"""\n'$sheet
sc sheet-crlf-rows-lf-in-cells '\x01\x30a'${sheet//\\n/\\r\\n}'a,1,,"x\ny"\r\n'${sheet//\\n/\\r\\n}
sc sheet-then-appended '\x01\x30a'$sheet$sheet'a,1,,\n'$run$run
sc sheet-romaji-names '\x0b\x30Yamada Taro'$sheet'Yamada Taro,1,,\nYamada Tarou,2,,\n'$sheet
sc name-past-the-buffer '\x0b\x07Yamada Taro'$run'Yamada Taroz,1,,\n"Yamada Taroz","2","",""\r\n'$run
sc key-of-lines '\x0a\x05a\r\na\r\na\r\na'$run'a\r\na\r\na\r\na\r\na\r\n"a\r\na\r\na\r\na","1","",""\r\n'$run
sc damaged-matches '\x01\x20a'$run'"a","x"y","",""\r\n"a","x"y","",""\r\n"a","x"y","",""\r\n'$run
# Calc's save with every text cell quoted: "" cells and doubled quotes, bare numbers.
calc='"a",1000001,"03-0000-0000","x""y"""\n"b","100-0001","","'$tokyo'"\n"c",2,"","'${osaka//\\r\\n/\\n}'""z"""\n'
sc calc-every-text-quoted '\x01\x30a'$calc$calc'"a",1,"",""\n'$calc
# The key only in the spreadsheet's half, QIRO's rows after it.
others='"b","100-0001","03-0000-0000","x,y"\r\n"c","","","'$tokyo'"\r\n"d","2","","'$osaka'"\r\n'
sc sheet-then-appended-key-in-sheet '\x01\x30a'$sheet$sheet'a,1,,\n'$others$others
# The key saved again in every other row, more matches than a buffer keeps waiting.
often=''
for i in $(seq 100); do often+='"a","'$i'","",""\r\n"b","","",""\r\n'; done
sc key-saved-often '\x01\x40a'$often
sc key-saved-often-long-buffer '\x81\x00a'$often
# Seeds kept from fuzzing runs, spelled out byte for byte.
sc fields-that-spell-separators '\x01(k"a","1","03","x,\x0d\x0ay"\x0d\x0a"k",",","",""\x0d\x0a"b","\x0d\x0a","",""\x0d\x0a"k","2,","",""\x0d\x0a"k","3",x,""\x0d\x0a"k","4",""\x0d\x0a"c","",",",""\x0d\x0a"k","5","","","","6"\x0d\x0a"a","1","03","x,\x0d\x0ay"\x0d\x0a"k",",","",""\x0d\x0a"b","\x0d\x0a","",""\x0d\x0a"k","2,","",""\x0d\x0a"k","3",x,""\x0d\x0a"k","4",""\x0d\x0a"c","",",",""\x0d\x0a"k","5","","","","6"\x0d\x0a"a","1","03","x,\x0d\x0ay"\x0d\x0a"k",",","",""\x0d\x0a"b","\x0d\x0a","",""\x0d\x0a"k","2,","",""\x0d\x0a"k","3",x,""\x0d\x0a"k","4",""\x0d\x0a"c","",",",""\x0d\x0a"k","5","","","","6"\x0d\x0a"k","last","",""\x0d\x0a'
sc line-start-bare-after-quoted '\x01\x06k"k","1","",""\x0d\x0a"j","","","a\x0d\x0ak,x"\x0d\x0ak,bare,,\x0d\x0a'
sc line-start-damaged-after-match '\x01\x02k"k","1","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a"k","x"y","",""\x0d\x0a'
sc line-start-two-byte-name '\x02>\x88\xe4"\x88\xe4","1","",""\x0d\x0a"a","","","\x0d\x0a\x88\xe4,2"\x0d\x0a\x88\xe4,bare\x0d\x0a'
