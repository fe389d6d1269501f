{$mode objfpc}
type
  generic TList<T> = class
    Items: array of T;
    function Get(I: Integer): T;
  end;
  TIntList = specialize TList<Integer>;
  TPair<K, V> = record
    Key: K;
    Value: V;
  end;
  TBox<T: record; U: class, constructor> = class
    Item: T;
  end;
generic function Max<T>(a, b: T): T;
begin
  if a<b then Result := b else Result := a;
end;
begin
  x := specialize Max<Integer>(1, 2);
end.
