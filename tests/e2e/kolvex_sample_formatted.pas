{ Uk zkov˜ program pro KOLVEX: rozh zen‚ odsazen¡, v¡ce p©¡kaz– na jednom
  © dku, slova psan  v¨elijak, dlouh‚ © dky a dlouh‚ ©etˆzce. }
program Nakup;
uses
  Crt;
  
const
  maxItems = 10;
  Title = 'N kupn¡ seznam';
  vatRate = 21;
  
type
  TItem = record
    name: String[20];
    Count: Integer;
    price: Real;
  end;
  TItems = array[1..maxItems] of TItem;
  
var
  Items: TItems;
  total: Real;
  i, n: Integer;
  key: Char;
  answer : String;
  
(* P©id  jednu polo‘ku na konec seznamu;
   kdy‘ je seznam pln˜, jen o tom ©ekne. *)
procedure AddItem(const aName: String; aCount: Integer; aPrice: Real);
begin
  if n < maxItems then
    begin
      n := n + 1;
      Items[n].name := aName;
      Items[n].Count := aCount;
      Items[n].price := aPrice;
    end
  else WriteLn('Seznam je pln˜, polo‘ka ', aName, ' se do nˆj u‘ nevejde a b'+
  'ude vynech na.');
end;

function ItemTotal(index: Integer): Real;
begin
  ItemTotal := Items[index].Count * Items[index].price;
end;

procedure ShowItems;
var
  k: Integer;
begin
  ClrScr;
  TextColor(Yellow);
  WriteLn(Title);
  WriteLn;
  for k := 1 to n do
    WriteLn(k, '. ', Items[k].name, ' ', Items[k].Count, ' ks po ', 
    Round(Items[k].price), ' K‡, celkem ', Round(ItemTotal(k)), ' K‡');
  TextColor(LightGray);
end;

procedure Describe(k: Integer);
begin
  Write(Items[k].name, ': ');
  case Items[k].Count of
    0: WriteLn('nic');
    1..4: WriteLn('m lo');
    else WriteLn('hodnˆ');
  end;
end;

begin
  n := 0;
  total := 0;{ za‡¡n me s pr zdn˜m seznamem }
  AddItem('chl‚b', 1, 32.5);
  AddItem('ml‚ko', 2, 19.9);
  AddItem('jablka', 6, 4.2);
  AddItem('m slo', 1, 54.9);
  ShowItems;
  
  i := 1;
  repeat
    total := total + ItemTotal(i);
    Describe(i);
    Inc(i) 
  until i > n;
  
  WriteLn;
  WriteLn('Celkem k zaplacen¡: ', Round(total), ' K‡, z toho DPH ', 
  Round(total * vatRate / (100 + vatRate)), ' K‡.');
  if total > 100 then
    WriteLn('To je ale velk˜ n kup!')
  else
    WriteLn('Mal˜ n kup.');
  
  Write('Zobrazit seznam znovu (a/n)? ');
  while not KeyPressed do;
  key := UpCase(ReadKey);
  if key = 'A' then
    begin
      ShowItems;
      key := ReadKey;
    end;
  WriteLn('Na shledanou.');
end.
