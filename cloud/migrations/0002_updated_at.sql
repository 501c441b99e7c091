-- `updated_at` is stamped by this server on every insert and update, whatever the client sent:
-- devices pull by comparing it with their last pull, so it must come from one clock.
create function public.stamp_updated_at() returns trigger
language plpgsql
set search_path = ''
as $$
begin
  new.updated_at := now();
  return new;
end;
$$;

do $$
declare
  table_name text;
begin
  foreach table_name in array array[
    'accounts', 'branches', 'operators', 'products', 'batches', 'sales', 'sale_items', 'shifts',
    'expenses', 'orders', 'order_line_items', 'notifications', 'supplier_catalog'
  ] loop
    execute format(
      'create trigger stamp_updated_at before insert or update on public.%I '
      'for each row execute function public.stamp_updated_at()', table_name);
  end loop;
end;
$$;
