{ Uk zkov˜ program pro KOLVEX: rozh zen‚ odsazen¡, v¡ce p©¡kaz– na jednom
  © dku, slova psan  v¨elijak, dlouh‚ © dky a dlouh‚ ©etˆzce. }
PROGRAM Nakup;
USES crt;

CONST maxItems=10; Title='N kupn¡ seznam';
   vatRate = 21;

type
TItem=record name:string[20]; count:integer; price:real; end;
      TItems=ARRAY[1..maxItems] of TItem;

VAR items:TItems; total:real; i,n:integer; key:char;
    answer : STRING;

(* P©id  jednu polo‘ku na konec seznamu;
   kdy‘ je seznam pln˜, jen o tom ©ekne. *)
procedure AddItem(const aName:string; aCount:integer; aPrice:real);
begin
if n<maxItems then begin
n:=n+1; items[n].name:=aName; items[n].count:=aCount;
        items[n].price:=aPrice;
end
else WRITELN('Seznam je pln˜, polo‘ka ',aName,' se do nˆj u‘ nevejde a bude vynech na.');
end;

function ItemTotal(index:integer):real;
begin ItemTotal:=items[index].count*items[index].price; end;

procedure ShowItems;
var k:integer;
BEGIN
  ClrScr; TextColor(yellow);
      writeln(Title); writeln;
  for k:=1 to n do
  writeln(k,'. ',items[k].name,' ',items[k].count,' ks po ',Round(items[k].price),' K‡, celkem ',Round(ItemTotal(k)),' K‡');
  TextColor(lightgray);
end;

procedure Describe(k:integer);
begin
  Write(items[k].name, ': ');
case items[k].count of
0: writeln('nic');
1..4: writeln('m lo');
else writeln('hodnˆ');
end;
end;

begin
n:=0; total:=0; { za‡¡n me s pr zdn˜m seznamem }
AddItem('chl‚b',1,32.5); AddItem('ml‚ko',2,19.9);
    AddItem('jablka',6,4.2); additem('m slo',1,54.9);
ShowItems;

i:=1;
repeat total:=total+ItemTotal(i); Describe(i); inc(i) until i>n;

writeln; writeln('Celkem k zaplacen¡: ',Round(total),' K‡, z toho DPH ',Round(total*vatRate/(100+vatRate)),' K‡.');
if total>100 then
writeln('To je ale velk˜ n kup!')
else
 writeln('Mal˜ n kup.');

  Write('Zobrazit seznam znovu (a/n)? ');
  while not keypressed do ;
  key:=UpCase(ReadKey);
if key='A' then begin ShowItems; key:=readkey; end;
writeln('Na shledanou.');
END.
